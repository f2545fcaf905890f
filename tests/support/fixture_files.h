#pragma once

#include <QByteArray>
#include <QString>

namespace quelm::testing {

// Passwords that tests store are hashed this cheaply. A stored hash records its own cost, so the
// code under test checks it exactly as it checks a costly one.
inline constexpr int kTestHashIterations = 10;

// The bytes of a fixture file as kept in tests/fixtures/; empty when it is missing.
QByteArray readSourceFixture(const QString& name);
// A fixture file made from tests/fixtures/ when the tests are built
// (tests/fixtures/CMakeLists.txt), so that each test copies it instead of making it again.
QString builtFixture(const QString& name);
// Copies the built fixture `name` to `copyPath`, writable by its owner; false when it is missing.
bool copyBuiltFixture(const QString& name, const QString& copyPath);

}  // namespace quelm::testing
