// SPDX-License-Identifier: MIT
#include "ui/ToolWindow.h"

#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/TitleBar.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Gives secondary windows a common form and fills them with a panel, labels and an OK button.
// makeToolWindow sets flags, title and font, then calls keepOffTaskbar and holdFixedSize, which
// install event filters on the window. Those filters do their work later, at show and resize
// events, and are the window's children, so they are destroyed with it.
const QColor panelGrey(192, 192, 192);
const QColor panelInk(0, 0, 0);

void setInk(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, panelInk);
    widget->setPalette(palette);
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    // The 0 lets the server create the atom if it does not exist yet. With no reply the result is
    // XCB_ATOM_NONE, and free accepts the null pointer.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// An X11 window manager reads a window's _NET_WM_STATE when the window is mapped, and drops it
// when the window is hidden. Qt keeps the states a window already holds when it maps it, so
// the window adds its own before every showing. Other platforms keep tool windows off the
// taskbar by themselves.
void skipTaskbarOnX11(QWidget* window) {
    // The offscreen platform answers for X11 too, with no connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    // winId creates the native window if there is none yet, so the property can be set before the
    // first mapping.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atomNamed(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    bool held = false;
    // A property that is not set comes back with format 0, so the loop is skipped and held stays
    // false.
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four, so 12 bytes are three atoms.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            held = held || atoms[i] == skipTaskbar;
    }
    std::free(reply);
    // Appending keeps the other states, and the test keeps repeated showings from adding the same
    // atom twice.
    if (!held)
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                            &skipTaskbar);
}

// Qt sends a window its show event before it maps it.
class TaskbarSkip : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) skipTaskbarOnX11(static_cast<QWidget*>(watched));
        // False lets the event go on to the window, which still has to handle its own showing.
        return false;
    }
};

// A fixed window's size rule, as the main window's.
class SizeRule : public QObject {
public:
    SizeRule(QWidget* window, QSize size) : QObject(window), size_(size) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) holdSize(static_cast<QWidget*>(watched), size_);
        return false;
    }

private:
    QSize size_;
};

}  // namespace

void makeToolWindow(QWidget* window, const char* caption, QSize client) {
    // CustomizeWindowHint turns off the default title bar hints, so only the title and close box
    // asked for here remain.
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setObjectName(window->metaObject()->className());  // Form2, Form3, Form4
    // Closing deletes the window, so it must be created with new, and a plain pointer to it
    // dangles afterwards.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    window->setFont(designFont(8));
    keepOffTaskbar(window);
    addTitleBarWhereQtDrawsOne(window, TitleButtons::close);
    holdFixedSize(window, client);
}

void holdFixedSize(QWidget* window, QSize size) {
    holdSize(window, size);
    window->installEventFilter(new SizeRule(window, size));
    letGoOfSizeWhenMaximized(window);
}

void keepOffTaskbar(QWidget* window) { window->installEventFilter(new TaskbarSkip(window)); }

void addGreyPanel(QWidget* window, QRect geometry) {
    auto* panel = new QFrame(window);
    panel->setObjectName("Shape1");
    panel->setGeometry(geometry);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette grey = panel->palette();
    grey.setColor(QPalette::Window, panelGrey);
    panel->setPalette(grey);
    // Runs after the grey is set, as setInk copies the panel's current palette and changes only
    // WindowText, the colour a Box frame is drawn in.
    setInk(panel);
}

QLabel* addLabel(QWidget* window, const char* name, const QString& text, QRect geometry) {
    QLabel* label = makeLabel(window, name, text, geometry);
    const QRect client(QPoint(0, 0), window->contentsRect().size());
    // Passes the label's full size and the part inside the window: a label at x 200, 100 wide, in
    // a window 250 wide shows only 50. The window therefore needs its final size before labels are
    // added.
    label->setFont(fittingFont(8, {text}, geometry.size(), (geometry & client).size()));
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
    // Auto-default makes Enter press the focused button; otherwise only Space would.
    button->setAutoDefault(true);
    return button;
}
