// SPDX-License-Identifier: MIT
#pragma once

#include "support/RecordingPlayer.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// A main window with recording players, shown and exposed, for the window tests.
struct GameWindow {
    std::vector<std::string> log;
    RecordingPlayer* music = nullptr;
    RecordingPlayer* effect = nullptr;
    std::unique_ptr<Form1> form;

    GameWindow() {
        auto m = std::make_unique<RecordingPlayer>("music", log);
        auto e = std::make_unique<RecordingPlayer>("effect", log);
        music = m.get();
        effect = e.get();
        form = std::make_unique<Form1>(std::move(m), std::move(e));
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            QTest::qFail("the main window was never exposed", __FILE__, __LINE__);
    }

    template <typename T = QWidget>
    T* control(const char* name) const {
        return form->findChild<T*>(name);
    }
    QWidget* panel() const { return control("Picture1"); }
    QTimer* timer(const char* name) const { return form->findChild<QTimer*>(name); }

    // Runs a timer's handler once, as its tick would.
    void tick(const char* name) const { QMetaObject::invokeMethod(timer(name), "timeout"); }

    void key(Qt::Key k) const { QTest::keyClick(panel(), k); }

    // The high-score list's lines, top to bottom; none while it was never made.
    QStringList highScoreLines() const {
        QStringList out;
        auto* list = form->findChild<QListWidget*>("List2");
        for (int i = 0; list && i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    // From the start, the ship runs down to the bottom wall and along it past the first
    // checkpoint line, where it waits without an Arr.
    void passFirstCheckpoint() const {
        for (int k = 0; k < 3; ++k) key(Qt::Key_Down);
        for (int k = 0; k < 70; ++k) tick("Timer2");
        for (int k = 0; k < 3; ++k) key(Qt::Key_Right);
        for (int k = 0; k < 40; ++k) tick("Timer2");
    }

    // Clock ticks until the time is below zero, then the movement tick that
    // ends the game; `answer` is typed into the name prompt, or Cancel if null.
    void playToTimeOut(const QString* answer) const {
        answerPromptWith(answer);
        runToTimeOut();
    }

    // The ticks up to the time-out, and the one that ends the game and opens the prompt.
    void runToTimeOut() const {
        while (form->raceState().timeLeft >= 0) tick("Timer1");
        tick("Timer2");
    }

    // Answers the next modal name prompt as a player would, through its field.
    static void answerPromptWith(const QString* answer, std::function<void()> whileOpen = {}) {
        whenPromptOpens([answer, whileOpen](QInputDialog& prompt) {
            if (whileOpen) whileOpen();
            if (answer) {
                prompt.findChild<QLineEdit*>()->setText(*answer);
                prompt.accept();
            } else {
                prompt.reject();
            }
        });
    }

    // Runs `act` on the next modal name prompt once it is open; `act` must close it.
    static void whenPromptOpens(std::function<void(QInputDialog&)> act) {
        QTimer::singleShot(0, [act] {
            auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(prompt);
            act(*prompt);
        });
    }
};
