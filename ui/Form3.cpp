// SPDX-License-Identifier: MIT
#include "ui/Form3.h"

#include "ui/ToolWindow.h"
#include "ui/Twips.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {

// Shows the rules of the game and reports through two separate signals how the window was
// dismissed, so that the owner can react differently to each.
const char* const helpText =
    "Race around the table using the arrow keys, each check mark you pass (1/4th of a lap) you "
    "must push space to say Arrrrr, like a pirate.  Make as many laps as you can, each Arrrr you "
    "make will be counted as extra points at the end.";

}  // namespace

Form3::Form3(QWidget* owner) : QWidget(owner) {
    makeToolWindow(this, "How to Play", twipsRect(0, 0, 4095, 1665).size());
    addGreyPanel(this, twipsRect(90, 60, 3885, 1245));
    addPanelLabel(this, "Label1", helpText, twipsRect(240, 150, 3615, 1065));
    Command1 = addOkButton(this, twipsRect(1260, 1350, 1545, 315));
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
}

// Hiding sends no close event, so OK never emits closed as well.
void Form3::Command1_Click() {
    hide();
    emit ok();
}

void Form3::closeEvent(QCloseEvent* event) {
    // Emitted before the close goes on, so directly connected slots run while the window still
    // exists.
    emit closed();
    event->accept();
}
