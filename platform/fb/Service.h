#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace fb {

struct ServiceLogin {
    QString host;  // the service manager is reached at host + ":service_mgr"
    QString user;
    QString password;
};

struct RestoreOptions {
    bool replace = true;
    bool create = true;
    bool useAllSpace = true;
    int pageBuffers = 0;  // 0: the server's default (the parameter is left out)
    bool verbose = true;  // report each step as a line
};

// Backup and restore run inside the server after start*(); poll() follows them
// without blocking for long, so a window can show progress and report the end.
// Each job has a service attachment of its own, so a new job can always start.
class Service {
public:
    explicit Service(ServiceLogin login);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Paths are the server's own paths.
    void startBackup(const QString& database, const QString& backupFile, bool verbose = true);
    void startRestore(const QString& backupFile, const QString& database,
                      const RestoreOptions& options = {});

    // Lines reported since the last call; throws fb::Error with the server's text
    // when the job failed. After the job ended, running() is false. It waits for
    // output at most about a second.
    QStringList poll();
    bool running() const;
    // Polls until the end, handing each line to onLine.
    void waitForEnd(const std::function<void(const QString&)>& onLine = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fb
