// SPDX-License-Identifier: MIT
#include "ui/Form4.h"

#include "race/CounterTexts.h"
#include "ui/Controls.h"
#include "ui/ResultOrder.h"
#include "ui/ToolWindow.h"
#include "ui/Twips.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The prompt shows a line or paragraph break in a name as a space; so does the list, or
// one game's line could look like two.
QString oneRow(QString line) {
    for (QChar& c : line)
        if (c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == QChar(0x85) ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = ' ';
    return line;
}

}  // namespace

Form4::Form4(const RaceState& raceState, QWidget* owner) : QWidget(owner), state(raceState) {
    makeToolWindow(this, "Brelmoor High Score list.", twipsRect(0, 0, 4155, 1440).size());
    Label2 = addLabel(this, "Label2", "This Sessions High Scores:", twipsRect(30, 0, 2385, 195));
    List2 = new QListWidget(this);
    List2->setObjectName("List2");
    List2->setGeometry(twipsRect(0, 210, 4155, 840));
    List2->setSortingEnabled(false);  // lines go in at their place in our own order
    Command1 = addOkButton(this, twipsRect(1260, 1080, 1395, 345));
    setTabOrder(Command1, List2);
    connect(Command1, &QPushButton::clicked, this, &Form4::Command1_Click);
}

void Form4::showResult() {
    addLine(QString::fromStdString(FormatResultLine(state, askName().toStdString())));
    showInFront(this);
    Command1->setFocus();
}

// Cancel gives an empty name; the line is added all the same.
QString Form4::askName() {
    QInputDialog prompt(parentWidget());
    prompt.setWindowModality(Qt::ApplicationModal);
    prompt.setWindowTitle("Enter your Name");
    prompt.setLabelText("You made it on the high score table, whats your name");
    prompt.setTextValue(QString());
    // The field lays out and redraws its whole text at each blink of the cursor, so a long
    // pasted name would keep a core busy while the prompt waits; no name needs more than
    // this (the figures are in bench/README.md).
    if (auto* field = prompt.findChild<QLineEdit*>()) field->setMaxLength(nameLimit);
    return prompt.exec() == QDialog::Accepted ? prompt.textValue() : QString();
}

// Each row keeps its line as the game gave it, which sets its place in the order.
void Form4::addLine(const QString& line) {
    // After any equal lines, by binary search over the rows.
    int low = 0, high = List2->count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (resultLineBefore(line, List2->item(mid)->data(Qt::UserRole).toString()))
            high = mid;
        else
            low = mid + 1;
    }
    auto* row = new QListWidgetItem(oneRow(line));
    row->setData(Qt::UserRole, line);
    List2->insertItem(low, row);
}

void Form4::Command1_Click() {
    hide();
    emit ok();
}
