// SPDX-License-Identifier: MIT
#include "ui/TitleBar.h"

#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/WaylandTitleBars.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// In the design's pixels, as the client areas are. The buttons are where those of Qt's bar
// are, each in its place counted from the right end: close the first, minimize the third. The
// second is Qt's maximize; ours has none, and a click there lands on the caption.
constexpr int buttonRowHeight = 24;
constexpr int buttonSize = 18;
constexpr int buttonSpacing = 5;
constexpr int buttonsRightMargin = 5;
constexpr int captionIndent = 5;
constexpr int captionMargin = 3;  // above and below a caption of two lines
constexpr int captionLines = 2;
// A button's cross or dash, inside its square.
constexpr int glyphInset = 5;

bool qtDrawsItsOwnTitleBar() {
    static const bool draws = QGuiApplication::platformName().startsWith("wayland") &&
                              askWaylandCompositor() == WaylandTitleBars::programs;
    return draws;
}

enum class Button { minimize, close };

int placeFromRight(Button button) { return button == Button::close ? 0 : 2; }

// The bar in the theme's colours of a selection, as a classic active title bar is, so it
// turns dark with the desktop and stands apart from any client area's ground.
class TitleBar : public QWidget {
public:
    TitleBar(QWidget* window, TitleButtons buttons) : QWidget(window) {
        setObjectName("TitleBar");
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        if (buttons == TitleButtons::minimizeAndClose) buttons_.push_back(Button::minimize);
        buttons_.push_back(Button::close);
        window->installEventFilter(this);
    }

protected:
    // The window's controls and its size are set by its first showing; a dialog may have been
    // polished before, as a dialog's size hint polishes it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        watched->removeEventFilter(this);
        placeUnderBar();
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Highlight));
        const QColor ink = palette().color(QPalette::HighlightedText);
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(captionRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                         window()->windowTitle());
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const QRect box = buttonRect(i);
            if (hovered_ == i) {
                QColor shade = ink;
                shade.setAlpha(pressed_ == i ? 110 : 60);
                painter.fillRect(box, shade);
            }
            painter.setPen(QPen(ink, 1.5));
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF glyph =
                QRectF(box).adjusted(glyphInset, glyphInset, -glyphInset, -glyphInset);
            if (buttons_[i] == Button::close) {
                painter.drawLine(glyph.topLeft(), glyph.bottomRight());
                painter.drawLine(glyph.topRight(), glyph.bottomLeft());
            } else {
                painter.drawLine(glyph.bottomLeft(), glyph.bottomRight());
            }
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
    }

    // A press on the caption moves the window, as the window system's own bar does; a button
    // acts when it is released over it.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        pressed_ = buttonAt(event->position().toPoint());
        if (!pressed_ && window()->windowHandle()) window()->windowHandle()->startSystemMove();
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const std::optional<std::size_t> released = buttonAt(event->position().toPoint());
        const bool clicked = pressed_ && released == pressed_;
        pressed_.reset();
        update();
        if (!clicked) return;
        // The same close event as a window system's close box sends.
        if (buttons_[*released] == Button::close)
            window()->close();
        else
            window()->showMinimized();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        hover(buttonAt(event->position().toPoint()));
    }
    void leaveEvent(QEvent*) override { hover(std::nullopt); }

private:
    // The bar is as high as its caption needs, and the window grows by as much.
    void placeUnderBar() {
        QWidget* window = this->window();
        const QSize client = window->contentsRect().size();
        setGeometry(0, 0, window->width(), buttonRowHeight);
        setFont(captionFont());
        const QString caption = window->windowTitle();
        const int captionHeight =
            QFontMetrics(font()).boundingRect(captionRect(), Qt::TextWordWrap, caption).height();
        const int height = std::max(buttonRowHeight, captionHeight + 2 * captionMargin);
        resize(width(), height);
        // A window with a layout is laid out in its contents rectangle already.
        if (!window->layout())
            for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (control != this) control->move(control->pos() + QPoint(0, height));
        window->setContentsMargins(0, height, 0, 0);
        holdSize(window, client);
        raise();
    }

    void hover(std::optional<std::size_t> button) {
        if (hovered_ == button) return;
        hovered_ = button;
        update();
    }

    QRect buttonRect(std::size_t i) const {
        const int place = placeFromRight(buttons_[i]);
        return {width() - buttonsRightMargin - (place + 1) * buttonSize - place * buttonSpacing,
                (buttonRowHeight - buttonSize) / 2, buttonSize, buttonSize};
    }

    std::optional<std::size_t> buttonAt(QPoint point) const {
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            if (buttonRect(i).contains(point)) return i;
        return std::nullopt;
    }

    QRect captionRect() const {
        return QRect(captionIndent, 0, buttonRect(0).left() - buttonSpacing - captionIndent,
                     height());
    }

    // The caption shows whole, wrapped at its spaces on up to two lines where one is too
    // short (About's is), and smaller than the windows' own text only where those would not
    // hold it.
    QFont captionFont() const {
        const QSize lines(captionRect().width(),
                          captionLines * QFontMetrics(designFont(8)).lineSpacing());
        return fittingFont(8, {window()->windowTitle()}, lines);
    }

    std::vector<Button> buttons_;
    std::optional<std::size_t> hovered_;
    std::optional<std::size_t> pressed_;
};

}  // namespace

void addTitleBarWhereQtDrawsOne(QWidget* window, TitleButtons buttons) {
    if (!qtDrawsItsOwnTitleBar()) return;
    // Qt drops the frameless hint from a window that asks for a title or its buttons.
    window->setWindowFlags(window->windowType() | Qt::FramelessWindowHint);
    new TitleBar(window, buttons);
}
