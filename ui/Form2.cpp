// SPDX-License-Identifier: MIT
#include "ui/Form2.h"

#include "ui/ToolWindow.h"
#include "ui/Twips.h"

#include <QPushButton>

// Lays out the About window once, in its constructor, from boxes given in twips. OK hides the
// window instead of closing it, so the same object can be shown again.
Form2::Form2(QWidget* owner) : QWidget(owner) {
    makeToolWindow(this, "About Brelmoor 1.0, by the Brelmoor developers",
                   twipsRect(0, 0, 2910, 1605).size());
    addLabel(this, "Label1", "For every pirate at the kitchen table",
             twipsRect(150, 60, 3555, 225));
    // Made before the two labels whose boxes lie inside it, since Qt stacks later siblings on top.
    addGreyPanel(this, twipsRect(90, 330, 2805, 885));
    addPanelLabel(this, "Label2", "Brelmoor v1.0\nthe Brelmoor developers",
                  twipsRect(240, 450, 2325, 405));
    addPanelLabel(this, "Label3", "\u00a9 2001 Brelmoor developers",
                  twipsRect(240, 900, 2175, 195));
    Command1 = addOkButton(this, twipsRect(720, 1260, 1605, 315));
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
}

// OK only hides the window; the focus stays wherever the window system puts it.
void Form2::Command1_Click() { hide(); }
