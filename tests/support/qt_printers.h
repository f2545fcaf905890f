#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// GoogleTest shows Qt's texts and bytes in failure messages as quoted text rather than as
// containers of characters. Every test source gets this header through the test support.
void PrintTo(const QString& text, std::ostream* stream);
// Bytes outside printable ASCII show as \xNN.
void PrintTo(const QByteArray& bytes, std::ostream* stream);
