/*
 * Keeps the message as a QString and as UTF-8 bytes for what().
 */
#include "common/error.h"

namespace quelm {

Error::Error(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}

}  // namespace quelm
