// SPDX-License-Identifier: MIT
#include "ui/ToolWindow.h"

#include "ui/Fonts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

const QColor panelGrey(192, 192, 192);
const QColor panelInk(0, 0, 0);

void setInk(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, panelInk);
    widget->setPalette(palette);
}

}  // namespace

void makeToolWindow(QWidget* window, const char* caption, QSize client) {
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setObjectName(window->metaObject()->className());  // Form2, Form3, Form4
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    window->setFixedSize(client);
    window->setFont(designFont(8));
}

void addGreyPanel(QWidget* window, QRect geometry) {
    auto* panel = new QFrame(window);
    panel->setObjectName("Shape1");
    panel->setGeometry(geometry);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette grey = panel->palette();
    grey.setColor(QPalette::Window, panelGrey);
    panel->setPalette(grey);
    setInk(panel);
}

QLabel* addLabel(QWidget* window, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, window);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(fittingFont(8, {text}, geometry.size(), (geometry & window->rect()).size()));
    return label;
}

QLabel* addPanelLabel(QWidget* window, const char* name, const QString& text, QRect geometry) {
    QLabel* label = addLabel(window, name, text, geometry);
    setInk(label);
    return label;
}

QPushButton* addOkButton(QWidget* window, QRect geometry) {
    auto* button = new QPushButton("OK", window);
    button->setObjectName("Command1");
    button->setGeometry(geometry);
    button->setAutoDefault(true);
    return button;
}
