/*
 * Builds an engine error and keeps a UTF-8 copy of its text, so what() can hand back a pointer
 * that lives as long as the error does.
 */
#include "platform/db/engine_error.h"

namespace quelm::db {

// utf8_ is made from text_ rather than from text, which has already been moved from; this works
// because text_ is declared before utf8_ and members are initialized in declaration order.
EngineError::EngineError(EngineErrorCode code, QString text)
    : code_(code), text_(std::move(text)), utf8_(text_.toStdString()) {}

}  // namespace quelm::db
