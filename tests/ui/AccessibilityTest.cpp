// SPDX-License-Identifier: MIT
#include "GameWindow.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/Form4.h"

#include <QAccessible>
#include <QAccessibleInterface>

namespace {

// Reads each window through Qt's accessibility interfaces, as a screen reader would, and checks
// the roles, names and descriptions found there. A window's tree is flattened into a list of plain
// copies, which the helpers then search. The copies don't follow the window, so a test reads the
// tree again after it changes the game's state.
struct Node {
    QAccessible::Role role;
    QString name, description;
};

// Everything a screen reader would find below a window, as it would find it.
QList<Node> readTree(QObject* window) {
    QList<Node> nodes;
    QList<QAccessibleInterface*> todo{QAccessible::queryAccessibleInterface(window)};
    // Breadth first: children join the end of the queue, so nodes come out level by level from the
    // window down.
    while (!todo.isEmpty()) {
        QAccessibleInterface* node = todo.takeFirst();
        // A window that was never made gives a null interface and so an empty list, in which no
        // node is found.
        if (!node) continue;
        nodes.append(
            {node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description)});
        for (int i = 0; i < node->childCount(); ++i) todo.append(node->child(i));
    }
    return nodes;
}

bool hasNode(const QList<Node>& nodes, QAccessible::Role role, const QString& name) {
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const Node& n) { return n.role == role && n.name == name; });
}

// The first node with the name wins, whatever its role. Without a match the result is empty, so a
// caller's contains() check fails.
QString descriptionOf(const QList<Node>& nodes, const QString& name) {
    for (const Node& n : nodes)
        if (n.name == name) return n.description;
    return {};
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindowReadsAsItShows() {
        GameWindow g;
        const QList<Node> idle = readTree(g.form.get());
        for (const char* button : {"New (F2)", "How to Play", "About", "Exit"})
            QVERIFY2(hasNode(idle, QAccessible::Button, button), button);
        for (const char* text : {"Time: 600", "Laps: 0 0/4", "Ars: 0 (0)", "Start New      F2"})
            QVERIFY2(hasNode(idle, QAccessible::StaticText, text), text);
        QVERIFY(descriptionOf(idle, "Table").contains("table"));

        g.key(Qt::Key_F2);
        // Runs the clock's handler directly instead of waiting for it; one tick takes the time
        // from 600 to 599.
        g.tick("Timer1");
        const QList<Node> running = readTree(g.form.get());
        QVERIFY(hasNode(running, QAccessible::StaticText, "Time: 599"));
        QVERIFY(descriptionOf(running, "Ship").contains("ship"));
    }

    void toolWindowsReadTheirTexts() {
        GameWindow g;
        // Both windows are looked up as children of the main form, so each button must be clicked
        // before its window is read.
        QTest::mouseClick(g.control("Command4"), Qt::LeftButton);
        QTest::mouseClick(g.control("Command2"), Qt::LeftButton);
        const QList<Node> help = readTree(g.form->findChild<Form3*>());
        QVERIFY(std::any_of(help.begin(), help.end(), [](const Node& n) {
            return n.name.startsWith("Race around the table");
        }));
        QVERIFY(hasNode(help, QAccessible::Button, "OK"));
        const QList<Node> about = readTree(g.form->findChild<Form2*>());
        QVERIFY(hasNode(about, QAccessible::StaticText, "Brelmoor v1.0\nthe Brelmoor developers"));

        const QString name = "Grace";
        g.key(Qt::Key_F2);
        // The prompt's answer is read through this pointer while the game ends, so the name has to
        // outlive the call.
        g.playToTimeOut(&name);
        const QList<Node> scores = readTree(g.form->findChild<Form4*>());
        QVERIFY(hasNode(scores, QAccessible::StaticText, "This Sessions High Scores:"));
        QVERIFY(hasNode(scores, QAccessible::ListItem, "0 0/4 and 0 out of 0 -- Grace"));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
