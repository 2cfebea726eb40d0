#include "fb/Transaction.h"

#include "fb/Client.h"
#include "fb/Database.h"
#include "fb/Query.h"

#include <ibase.h>

#include <algorithm>
#include <vector>

namespace fb {

namespace {

// Matches the whole word in any letter case; an unknown word throws.
unsigned char tpbTag(const QString& word)
{
    static const std::pair<QLatin1StringView, unsigned char> tags[] = {
        {QLatin1StringView("read_committed"), isc_tpb_read_committed},
        {QLatin1StringView("rec_version"), isc_tpb_rec_version},
        {QLatin1StringView("no_rec_version"), isc_tpb_no_rec_version},
        {QLatin1StringView("concurrency"), isc_tpb_concurrency},
        {QLatin1StringView("consistency"), isc_tpb_consistency},
        {QLatin1StringView("nowait"), isc_tpb_nowait},
        {QLatin1StringView("wait"), isc_tpb_wait},
        {QLatin1StringView("read"), isc_tpb_read},
        {QLatin1StringView("write"), isc_tpb_write},
    };
    for (const auto& [name, tag] : tags)
        if (word.compare(name, Qt::CaseInsensitive) == 0)
            return tag;
    throw Error(QString::fromUtf8("Parâmetro de transação desconhecido: \"%1\"").arg(word));
}

// Marks a full commit or rollback under way, so that the queries it closes
// do not end the transaction a second time.
class Ending {
public:
    explicit Ending(bool& flag) : flag_(flag) { flag_ = true; }
    // Runs on exceptions too, so a failed close cannot leave the automatic commit switched off.
    ~Ending() { flag_ = false; }
    Ending(const Ending&) = delete;
    Ending& operator=(const Ending&) = delete;

private:
    bool& flag_;
};

} // namespace

struct Transaction::Impl {
    Database* database = nullptr;
    std::vector<unsigned char> tags{isc_tpb_write};
    int lockTimeout = -1;  // seconds a lock is waited for; -1: as long as it takes
    detail::Ref<Firebird::ITransaction> handle;
    // Set when handle() began the transaction, cleared when it ends; an explicit start leaves it
    // false.
    bool autoStarted = false;
    bool ending = false;
    std::vector<Query*> attached;  // queries that name this transaction
    std::vector<Query*> open;      // queries with an open cursor in it
    detail::Status status;

    void begin(Transaction* self, bool automatic);
    void start();
    void closeQueries();
    void abandon(Transaction* self);  // rolls back after a failed commit, whatever the link
    void ended(Transaction* self);
};

Transaction::Transaction(Database* database) : d(std::make_unique<Impl>())
{
    d->database = database;
}

Transaction::~Transaction()
{
    try {
        rollback();
    } catch (const Error& e) {
        qWarning("Rolling back a transaction failed: %s", e.what());
        // The failed rollback left the handle in place, so it is dropped here without another
        // request to end it.
        forget();
    }
    // Walks a copy, because detach() erases from the attached list.
    for (Query* query : std::vector(d->attached))
        query->setTransaction(nullptr);
}

void Transaction::setDefaultDatabase(Database* database)
{
    d->database = database;
}

Database* Transaction::defaultDatabase() const
{
    return d->database;
}

void Transaction::setParams(const QStringList& params)
{
    static const QLatin1StringView lockTimeoutWord("lock_timeout=");
    std::vector<unsigned char> tags;
    int lockTimeout = -1;
    for (const QString& param : params) {
        const QString word = param.trimmed();
        if (word.isEmpty())
            continue;
        if (word.startsWith(lockTimeoutWord, Qt::CaseInsensitive)) {
            bool number = false;
            lockTimeout = word.mid(lockTimeoutWord.size()).toInt(&number);
            if (!number || lockTimeout < 1)
                throw Error(QString::fromUtf8("Parâmetro de transação desconhecido: \"%1\"").arg(word));
            continue;
        }
        tags.push_back(tpbTag(word));
    }
    d->lockTimeout = lockTimeout;
    // Read-write unless asked otherwise: every statement of the program may write.
    if (std::find(tags.begin(), tags.end(), isc_tpb_read) == tags.end())
        tags.push_back(isc_tpb_write);
    d->tags = std::move(tags);
}

bool Transaction::inTransaction() const
{
    return bool(d->handle);
}

void Transaction::Impl::begin(Transaction* self, bool automatic)
{
    if (handle)
        throw Error(QString::fromUtf8("A transação já está ativa"));
    if (!database)
        throw Error(QString::fromUtf8("O banco de dados não está conectado"));
    // A new transaction holds no work yet, so a link found broken now (or before) costs
    // nothing: reconnect once, quietly, and start on the new attachment.
    const bool reopened = database->reopenIfLost();
    try {
        start();
    } catch (const Error&) {
        // Retries just when the link proves lost now and was not already reopened above; otherwise
        // the first error goes on to the caller.
        if (reopened || !database->reopenIfLost())
            throw;
        start();
    }
    // Reached after a successful start, so a failed one is neither marked automatic nor enlisted.
    autoStarted = automatic;
    database->enlist(self);
}

void Transaction::Impl::start()
{
    Firebird::IAttachment* attachment = database->attachment();
    if (!attachment)
        throw Error(QString::fromUtf8("O banco de dados não está conectado"));
    try {
        detail::ParamBlock tpb(status, Firebird::IXpbBuilder::TPB);
        for (unsigned char tag : tags)
            tpb.tag(tag);
        if (lockTimeout > 0)
            tpb.integer(isc_tpb_lock_timeout, lockTimeout);
        handle.reset(attachment->startTransaction(&status, tpb.length(), tpb.buffer()));
    } catch (const Firebird::FbException& e) {
        throw detail::failure(e, database);
    }
}

void Transaction::startTransaction()
{
    d->begin(this, false);
}

void Transaction::Impl::closeQueries()
{
    const Ending ending(this->ending);
    // Walks a copy, because queryClosed() erases from the open list.
    for (Query* query : std::vector(open))
        query->close();
}

void Transaction::Impl::abandon(Transaction* self)
{
    if (handle) {
        try {
            handle->rollback(&status);
            // The successful call released the interface itself, so the reference must not release
            // it again.
            handle.forget();
        } catch (const Firebird::FbException&) {
            handle.reset();  // a broken link: the server ends it on its own
        }
    }
    ended(self);
}

// Clears the bookkeeping but not the handle, which callers must have let go of first.
void Transaction::Impl::ended(Transaction* self)
{
    autoStarted = false;
    open.clear();
    if (database)
        database->delist(self);
}

void Transaction::commit()
{
    if (!d->handle)
        return;
    // Must come before the commit, while the cursors' transaction still exists.
    d->closeQueries();
    try {
        d->handle->commit(&d->status);
        d->handle.forget();
    } catch (const Firebird::FbException& e) {
        // Built before the rollback, so that the caller gets the commit's own failure.
        const Error error = detail::failure(e, d->database);
        // The server keeps a transaction whose commit failed active; left so,
        // every later commit would fail the same way.
        d->abandon(this);
        throw error;
    }
    d->ended(this);
}

// Saves the work but keeps the handle, the open cursors and the autoStarted mark, so ended() is
// not called.
void Transaction::commitRetaining()
{
    if (!d->handle)
        return;
    try {
        d->handle->commitRetaining(&d->status);
    } catch (const Firebird::FbException& e) {
        throw detail::failure(e, d->database);
    }
}

void Transaction::rollback()
{
    if (!d->handle)
        return;
    d->closeQueries();
    try {
        d->handle->rollback(&d->status);
        d->handle.forget();
    } catch (const Firebird::FbException& e) {
        // Leaves the handle and the lists as they are: inTransaction() stays true and the caller
        // may try again or call forget().
        throw detail::failure(e, d->database);
    }
    d->ended(this);
}

// Starts a transaction on demand; one already active is returned as it is, whoever began it.
Firebird::ITransaction* Transaction::handle()
{
    if (!d->handle)
        d->begin(this, true);
    return d->handle.get();
}

void Transaction::attach(Query* query)
{
    if (std::find(d->attached.begin(), d->attached.end(), query) == d->attached.end())
        d->attached.push_back(query);
}

void Transaction::detach(Query* query)
{
    d->attached.erase(std::remove(d->attached.begin(), d->attached.end(), query), d->attached.end());
}

void Transaction::queryOpened(Query* query)
{
    // Listed once even if reported twice, so the count of open cursors stays true.
    if (std::find(d->open.begin(), d->open.end(), query) == d->open.end())
        d->open.push_back(query);
}

void Transaction::queryClosed(Query* query)
{
    d->open.erase(std::remove(d->open.begin(), d->open.end(), query), d->open.end());
    // With cursors A and B open in an automatic transaction, closing A leaves B in the list and
    // nothing happens; closing B empties it and commits. While closeQueries() runs, ending blocks
    // this, as the caller is about to end the transaction itself.
    if (d->autoStarted && !d->ending && d->open.empty() && d->handle)
        commit();
}

void Transaction::forget()
{
    // Releasing an active transaction asks the server to roll it back, and a server that
    // shut the attachment down may never answer: the handle is left to the library.
    d->handle.forget();
    d->ended(this);
}

} // namespace fb
