// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>

// The "@name value" lines a child printed.
class Figures {
public:
    void read(const QByteArray& output);
    // The figure, or NaN when the child did not print it.
    double operator[](const std::string& name) const;
    // Every figure whose name starts with the prefix, by the rest of its name.
    std::map<std::string, double> startingWith(const std::string& prefix) const;

private:
    std::map<std::string, double> values_;
};

// Runs a program to its end with its stderr passed on, and reads its figures; a child
// that fails is told of on stderr.
Figures runChild(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment, int timeoutMs);

// Starts a child whose stderr is passed on and whose stdout is read by the caller.
std::unique_ptr<QProcess> startChild(const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& environment);
// Reads a started child's stdout up to a line holding `line`; false at its end or timeout.
bool waitForLine(QProcess& child, QByteArray& output, const QByteArray& line, int timeoutMs);
// Waits for a started child's end, reads the rest of its stdout, and tells of a failure.
Figures finishChild(QProcess& child, QByteArray output, int timeoutMs);
