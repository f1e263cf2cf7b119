// SPDX-License-Identifier: MIT
#include "ui/Form4.h"

#include "race/CounterTexts.h"
#include "ui/Controls.h"
#include "ui/ResultOrder.h"
#include "ui/TitleBar.h"
#include "ui/ToolWindow.h"
#include "ui/Twips.h"

#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QValidator>

#include <algorithm>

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

// The characters of a text: a surrogate pair counts as one.
qsizetype codePoints(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) ++count;
    return count;
}

// Where the first `count` characters of the text end.
qsizetype endOfCodePoints(QStringView text, qsizetype count) {
    qsizetype i = 0;
    for (; i < text.size() && count > 0; ++i, --count)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return i;
}

// The name's limit counts characters, where a line edit's own limit counts UTF-16 units and
// would keep half of an emoji's pair; what goes beyond it is cut at the end of what was just
// typed or pasted, before the cursor, as that limit would, and never inside a character or
// between a letter and its accents, unless one letter with its marks is itself over the limit.
// A NUL is dropped, where the rest of the desktop would end the name at it: D-Bus, which
// carries the list's lines to screen readers, allows none in a text.
class NameLimit : public QValidator {
public:
    NameLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

    State validate(QString& text, int& cursor) const override {
        if (text.contains(QChar::Null)) {
            cursor -= int(text.left(cursor).count(QChar::Null));
            text.remove(QChar::Null);
        }
        if (codePoints(text) <= limit_) return Acceptable;
        const QString tail = text.mid(cursor);
        QString head = text.left(cursor);
        const qsizetype room = std::max<qsizetype>(0, limit_ - codePoints(tail));
        qsizetype kept = endOfCodePoints(head, room);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, head);
        graphemes.setPosition(kept);
        if (!graphemes.isAtBoundary()) {
            const qsizetype start = std::max<qsizetype>(0, graphemes.toPreviousBoundary());
            const qsizetype end = graphemes.toNextBoundary();
            if (codePoints(QStringView(head).sliced(start, end - start)) <= limit_) kept = start;
        }
        head.truncate(kept);
        text = head + tail.left(endOfCodePoints(tail, limit_));
        cursor = int(head.size());
        return Acceptable;
    }

private:
    int limit_;
};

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
    // this (the figures are in bench/README.md). The field's own limit, in UTF-16 units,
    // only keeps a pasted megabyte from reaching the count of characters: a text that it
    // cuts holds more than twice the characters that are kept.
    if (auto* field = prompt.findChild<QLineEdit*>()) {
        field->setMaxLength(4 * nameLimit);
        field->setValidator(new NameLimit(nameLimit, field));
    }
    // Held at the size its contents ask and off the taskbar, as the tool windows are. The
    // dialog makes its layout when it is first asked for its size, and that layout would
    // set the limits of the dialog's size itself.
    const QSize size = prompt.sizeHint();
    prompt.layout()->setSizeConstraint(QLayout::SetNoConstraint);
    addTitleBarWhereQtDrawsOne(&prompt, TitleButtons::close);
    holdFixedSize(&prompt, size);
    keepOffTaskbar(&prompt);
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
