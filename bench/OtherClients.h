#pragma once

#include "RawClient.h"

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <string>

namespace bench {

// isql-fb running the reference's statement (InlineMemoSelect), its output thrown away: an anchor
// outside this program. The password travels in the environment, not the command line.
class IsqlFetch {
public:
    IsqlFetch(const Server& server, const std::string& path, std::int64_t memoChars);
    void run() const;  // throws ClientError when isql fails or complains

private:
    Server server_;
    QString address_;
    QTemporaryDir folder_;
    QString script_;
};

// Qt's own Firebird driver (QIBASE) reading "select * from BENCH" with a forward-only
// QSqlQuery, every value of every row; the memos come as blobs, as that driver reads them.
class QibaseFetch {
public:
    QibaseFetch(const Server& server, const std::string& path);
    ~QibaseFetch();
    QibaseFetch(const QibaseFetch&) = delete;
    QibaseFetch& operator=(const QibaseFetch&) = delete;

    std::int64_t run() const;  // the rows read

private:
    QString connection_;
};

} // namespace bench
