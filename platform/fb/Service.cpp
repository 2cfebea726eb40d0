/*
 * Runs backup and restore jobs through the Firebird service manager and relays their output line
 * by line. A start method packs a request block, then Impl::start() opens a fresh attachment and
 * launches the job on it. From then on the held attachment is the job's state: poll() queries it
 * until the server reports neither a line nor a running job, and finish() lets it go. A failure
 * also drops the attachment before the error is thrown, so running() turns false on either path.
 */
#include "fb/Service.h"

#include "fb/Client.h"
#include "fb/Error.h"

#include <ibase.h>

#include <chrono>

namespace fb {

using Firebird::FbException;

namespace {

// The server waits this long for a line before it answers with none (its shortest wait).
constexpr unsigned char lineTimeoutSeconds = 1;
// While lines keep coming, one poll collects them for at most this long.
constexpr auto pollBudget = std::chrono::milliseconds(100);

// One answer of the service: the next line of output (empty when none came) and
// whether the job still runs.
struct Reply {
    QString line;
    bool running = false;
};

// Walks the answer as a run of items, each a tag byte followed by its own data. Without a line
// item the line stays empty, and without a running item the job reads as ended.
Reply parseReply(const unsigned char* p, const unsigned char* end)
{
    Reply reply;
    while (p < end && *p != isc_info_end) {
        const unsigned char item = *p++;
        if (item == isc_info_svc_line) {
            // The text follows a two-byte length: for a line of 5 bytes, p moves on by 7, to the
            // next tag.
            const int length = int(isc_portable_integer(p, 2));
            reply.line = QString::fromUtf8(reinterpret_cast<const char*>(p + 2), length);
            p += 2 + length;
        } else if (item == isc_info_svc_running) {
            reply.running = isc_portable_integer(p, 4) != 0;
            p += 4;
        } else if (item != isc_info_svc_timeout && item != isc_info_data_not_ready) {
            break;  // isc_info_truncated or an item not asked for: the rest cannot be read
        }
    }
    return reply;
}

} // namespace

struct Service::Impl {
    ServiceLogin login;
    detail::Ref<Firebird::IService> job;  // the attachment of the job under way
    detail::Status status;

    void start(const detail::ParamBlock& request);
    Reply query();
    void finish();
};

Service::Service(ServiceLogin login) : d(std::make_unique<Impl>())
{
    d->login = std::move(login);
}

Service::~Service() = default;  // releasing the attachment detaches it

void Service::Impl::start(const detail::ParamBlock& request)
{
    // Letting go of an earlier job's attachment first means poll() will follow just the new one.
    job.reset();
    detail::ParamBlock attach(status, Firebird::IXpbBuilder::SPB_ATTACH);
    attach.string(isc_spb_user_name, login.user.toUtf8()).string(isc_spb_password, login.password.toUtf8());
    // Host "srv" gives "srv:service_mgr".
    const QByteArray manager = login.host.isEmpty() ? QByteArrayLiteral("service_mgr")
                                                    : login.host.toUtf8() + ":service_mgr";
    job.reset(detail::provider()->attachServiceManager(&status, manager.constData(), attach.length(), attach.buffer()));
    job->start(&status, request.length(), request.buffer());
}

Reply Service::Impl::query()
{
    // The timeout goes as a tag, a two-byte length (4, 0) and a four-byte value, both low byte
    // first.
    static constexpr unsigned char send[] = {isc_info_svc_timeout, 4, 0, lineTimeoutSeconds, 0, 0, 0};
    static constexpr unsigned char items[] = {isc_info_svc_line, isc_info_svc_running};
    unsigned char buffer[8192];
    job->query(&status, sizeof send, send, sizeof items, items, sizeof buffer, buffer);
    return parseReply(buffer, buffer + sizeof buffer);
}

void Service::Impl::finish()
{
    // A successful detach() already releases the interface, so the reference is forgotten, not
    // released again. If it throws, job still holds the attachment and poll() resets it.
    job->detach(&status);
    job.forget();
}

void Service::startBackup(const QString& database, const QString& backupFile, bool verbose)
{
    try {
        detail::ParamBlock request(d->status, Firebird::IXpbBuilder::SPB_START);
        request.tag(isc_action_svc_backup)
            .string(isc_spb_dbname, database.toUtf8())
            .string(isc_spb_bkp_file, backupFile.toUtf8());
        if (verbose)
            request.tag(isc_spb_verbose);
        d->start(request);
    } catch (const FbException& e) {
        // The attachment may exist although the start failed; kept, it would make running() report
        // a job.
        d->job.reset();
        throw detail::failure(e, nullptr);
    }
}

void Service::startRestore(const QString& backupFile, const QString& database, const RestoreOptions& options)
{
    int flags = 0;
    if (options.replace)
        flags |= isc_spb_res_replace;
    if (options.create)
        flags |= isc_spb_res_create;
    if (options.useAllSpace)
        flags |= isc_spb_res_use_all_space;
    try {
        detail::ParamBlock request(d->status, Firebird::IXpbBuilder::SPB_START);
        request.tag(isc_action_svc_restore)
            .string(isc_spb_bkp_file, backupFile.toUtf8())
            .string(isc_spb_dbname, database.toUtf8())
            .integer(isc_spb_options, flags);
        if (options.pageBuffers > 0)  // the server refuses 0 instead of taking its default
            request.integer(isc_spb_res_buffers, options.pageBuffers);
        if (options.verbose)
            request.tag(isc_spb_verbose);
        d->start(request);
    } catch (const FbException& e) {
        d->job.reset();
        throw detail::failure(e, nullptr);
    }
}

QStringList Service::poll()
{
    QStringList lines;
    if (!d->job)
        return lines;
    // Checked after each line, so the budget ends a steady stream but does not cut short a query
    // waiting for output.
    const auto deadline = std::chrono::steady_clock::now() + pollBudget;
    try {
        do {
            const Reply reply = d->query();
            if (reply.line.isEmpty()) {
                // A quiet job that still runs keeps its attachment, and the caller polls again
                // later.
                if (!reply.running)
                    d->finish();
                break;
            }
            lines.append(reply.line);
        } while (std::chrono::steady_clock::now() < deadline);
    } catch (const FbException& e) {
        d->job.reset();
        throw detail::failure(e, nullptr);
    }
    return lines;
}

bool Service::running() const
{
    return bool(d->job);
}

void Service::waitForEnd(const std::function<void(const QString&)>& onLine)
{
    // No sleep is needed: the server's wait for a line paces the loop.
    while (running()) {
        for (const QString& line : poll())
            if (onLine)
                onLine(line);
    }
}

} // namespace fb
