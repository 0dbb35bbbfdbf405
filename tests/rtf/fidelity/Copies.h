#pragma once

// Paragraphs copied from one document window and pasted into another, as Copy and Paste
// carry them, and the part of a reading that holds them.

#include "OdfReading.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace fidelity {

// Paragraphs copied whole from one file's window, from `first` to `last` (texts as they
// start), and pasted at the end of another file's window, after the Enter that makes room.
struct Copy {
    const char* name;
    const char* from;
    const char* first;
    const char* last;
    const char* into;
};

const QList<Copy>& copies();

// The name of the target's save with the copy pasted.
QString copyFile(const Copy& copy);

// The target's save with the copy pasted; empty when the paragraphs are not there.
QByteArray copiedBetweenWindows(const QByteArray& source, const QByteArray& target, const Copy& copy);

// The paragraphs of a reading from the one that starts with `first` to the one after it
// that starts with `last`, with the formats of their characters.
Reading paragraphsOf(const Reading& reading, const QString& first, const QString& last);

} // namespace fidelity
