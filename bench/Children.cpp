// SPDX-License-Identifier: MIT
#include "Children.h"

#include <QDeadlineTimer>

#include <cmath>
#include <cstdio>

// Runs child programs and turns the figures they print into numbers. startChild launches one,
// waitForLine can follow its stdout up to a marker, and finishChild awaits the end and parses the
// text; runChild joins start and finish. Output that waitForLine has taken from the process must
// be handed on to finishChild, or its figures are lost.
void Figures::read(const QByteArray& output) {
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith('@')) continue;
        const int space = line.indexOf(' ');
        if (space < 0) continue;
        // In "@ticks 12" the space is at 6, so the name is the 5 characters from 1. A value that
        // is no number is stored as 0, and a repeated name keeps its last value.
        values_[line.mid(1, space - 1).toStdString()] = line.mid(space + 1).toDouble();
    }
}

double Figures::operator[](const std::string& name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? std::nan("") : found->second;
}

std::map<std::string, double> Figures::startingWith(const std::string& prefix) const {
    std::map<std::string, double> found;
    for (const auto& [name, value] : values_) {
        if (name.rfind(prefix, 0) == 0) found[name.substr(prefix.size())] = value;
    }
    return found;
}

std::unique_ptr<QProcess> startChild(const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& environment) {
    auto child = std::make_unique<QProcess>();
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(program, arguments);
    return child;
}

bool waitForLine(QProcess& child, QByteArray& output, const QByteArray& line, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        output += child.readAllStandardOutput();
        const int start = output.indexOf(line);
        // The newline must have come too, so that a line still being written is not taken for
        // whole.
        if (start >= 0 && output.indexOf('\n', start) >= 0) return true;
        if (deadline.hasExpired() || child.state() == QProcess::NotRunning) return false;
        child.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

Figures finishChild(QProcess& child, QByteArray output, int timeoutMs) {
    if (!child.waitForFinished(timeoutMs)) {
        std::fprintf(stderr, "game_bench: %s did not end in time\n", qPrintable(child.program()));
        child.kill();
        // Waits again so that the killed child is gone before its last output is read.
        child.waitForFinished(1000);
    } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "game_bench: %s %s failed\n", qPrintable(child.program()),
                     qPrintable(child.arguments().join(' ')));
    }
    // Figures printed before a failure still count; the others read as NaN.
    output += child.readAllStandardOutput();
    Figures figures;
    figures.read(output);
    return figures;
}

Figures runChild(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment, int timeoutMs) {
    auto child = startChild(program, arguments, environment);
    return finishChild(*child, {}, timeoutMs);
}
