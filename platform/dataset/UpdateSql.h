#pragma once

#include <QString>

namespace dataset {

// The update-statement holder of a provider: at most the statement that deletes
// a cached record. In it ":OLD_" + column stands for that column's value as it
// was read. The text is kept exactly as installed.
class UpdateSql {
public:
    const QString& DeleteSql() const { return deleteSql_; }
    void SetDeleteSql(const QString& sql) { deleteSql_ = sql; }

private:
    QString deleteSql_;
};

} // namespace dataset
