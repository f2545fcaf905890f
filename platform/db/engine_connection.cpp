/*
 * Gives tables and queries one connection type and one statement type, whatever store lies behind
 * them. EngineConnection owns a ConnectionBackend, built as SQLite's from a path or passed in
 * whole, and forwards every call to it. EngineStatement has that backend prepare its SQL and
 * forwards to the resulting StatementBackend. Nothing is checked or changed on the way, so results
 * and exceptions are the backend's own.
 */
#include "platform/db/engine_connection.h"

#include "platform/db/engine_backend.h"

namespace quelm::db {

EngineConnection::EngineConnection(const QString& path, Mode mode)
    : backend_(sqliteBackend(path, mode)) {}

// Takes ownership of the given backend, the way in for a store other than SQLite, such as a
// server's.
EngineConnection::EngineConnection(std::unique_ptr<ConnectionBackend> backend)
    : backend_(std::move(backend)) {}

EngineConnection::~EngineConnection() = default;
// A moved-from connection holds no backend, so only destroying it or assigning to it is valid
// afterwards.
EngineConnection::EngineConnection(EngineConnection&&) noexcept = default;
EngineConnection& EngineConnection::operator=(EngineConnection&&) noexcept = default;

SqlDialect EngineConnection::dialect() const {
    return backend_->dialect();
}

void EngineConnection::execute(const QString& sql, const QVariantList& values) {
    backend_->execute(sql, values);
}

void EngineConnection::beginWrite() {
    backend_->beginWrite();
}

void EngineConnection::commit() {
    backend_->commit();
}

void EngineConnection::rollback() noexcept {
    backend_->rollback();
}

qint64 EngineConnection::lastInsertRowid() const {
    return backend_->lastInsertRowid();
}

qint64 EngineConnection::changes() const {
    return backend_->changes();
}

// Reaches into the connection's private backend to prepare. The statement keeps only the prepared
// backend statement, not the connection.
EngineStatement::EngineStatement(const EngineConnection& connection, const QString& sql)
    : statement_(connection.backend_->prepare(sql)) {}

EngineStatement::~EngineStatement() = default;

void EngineStatement::bind(const QVariantList& values) {
    statement_->bind(values);
}

bool EngineStatement::step() {
    return statement_->step();
}

void EngineStatement::reset() {
    statement_->reset();
}

int EngineStatement::columnCount() const {
    return statement_->columnCount();
}

QString EngineStatement::columnName(int column) const {
    return statement_->columnName(column);
}

QString EngineStatement::declaredType(int column) const {
    return statement_->declaredType(column);
}

QVariant EngineStatement::value(int column) const {
    return statement_->value(column);
}

}  // namespace quelm::db
