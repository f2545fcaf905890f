#pragma once

#include <QString>

namespace quelm::upgrade {

// "TAInst.log": the ini-format record of a run that an installer reads afterwards. Every write
// replaces the whole file at once. A run without a data folder has no log (an empty path), and a
// write that fails is dropped: the log never stops a run.
class InstallLog {
public:
    explicit InstallLog(QString path = {}) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    // Deletes the file, so that nothing of an earlier run remains.
    void restart() const;
    void write(const QString& section, const QString& key, const QString& value) const;

private:
    QString path_;
};

}  // namespace quelm::upgrade
