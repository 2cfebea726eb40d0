#include "fb/Database.h"

#include "fb/Client.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <ibase.h>

#include <QScopeGuard>

#include <algorithm>
#include <vector>

namespace fb {

namespace {

// For databases made by createDatabase(), which is static and so knows nothing of setSqlDialect().
constexpr int createdDialect = 3;
const QByteArray connectionCharSet = QByteArrayLiteral("UTF8");

// The database's default character set and those of the user tables' text columns.
const QString usedCharSetsSql = QStringLiteral(
    "select coalesce(trim(d.rdb$character_set_name), 'NONE') from rdb$database d "
    "union "
    "select trim(cs.rdb$character_set_name) from rdb$relation_fields rf "
    "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name and coalesce(r.rdb$system_flag, 0) = 0 "
    "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "join rdb$character_sets cs on cs.rdb$character_set_id = coalesce(f.rdb$character_set_id, 0) "
    "where f.rdb$field_type in (14, 37) or (f.rdb$field_type = 261 and f.rdb$field_sub_type = 1)");

// The value of a "key=value" line; keys match without case.
QString paramValue(const QStringList& params, QLatin1StringView key)
{
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=' or with nothing before it is passed over. The first match wins, and
        // its value is kept whole, blanks and further '=' included: "password=a=b" gives "a=b".
        if (eq > 0 && QStringView(line).first(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.sliced(eq + 1);
    }
    return {};
}

// Both always go in, empty or not: a missing one makes the client library take
// ISC_USER / ISC_PASSWORD from the environment.
void identify(detail::ParamBlock& dpb, const QString& user, const QString& password)
{
    dpb.string(isc_dpb_user_name, user.toUtf8()).string(isc_dpb_password, password.toUtf8());
}

template <typename T>
void addOnce(std::vector<T*>& list, T* item)
{
    // Listed twice, an item would be ended or dropped twice by the loops over these lists.
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

template <typename T>
void removeFrom(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

struct Database::Impl {
    QString name;
    QStringList params;
    int dialect = 3;
    bool followCharSet = false;
    WireCharSet charSet = WireCharSet::Utf8;
    // Not owned, and neither are the entries of the two lists below.
    Transaction* defaultTransaction = nullptr;
    detail::Ref<Firebird::IAttachment> attachment;
    std::vector<Transaction*> transactions;  // active on this attachment
    std::vector<Query*> queries;             // holding a statement of this attachment
    bool linkLost = false;                   // the link broke since the last open
    detail::Status status;

    void endTransactions();
    void releaseStatements();
    void attach(WireCharSet set);
    QStringList usedCharSets(Database* self);
};

Database::Database() : d(std::make_unique<Impl>()) {}

Database::~Database()
{
    // An exception must not leave a destructor. After a failed close the handles are dropped
    // without asking the server any more.
    try {
        close();
    } catch (const Error& e) {
        qWarning("Closing the database %s failed: %s", qUtf8Printable(d->name), e.what());
        connectionLost();
    }
}

void Database::setDatabaseName(const QString& name)
{
    d->name = name;
}

const QString& Database::databaseName() const
{
    return d->name;
}

void Database::setParams(const QStringList& params)
{
    d->params = params;
}

const QStringList& Database::params() const
{
    return d->params;
}

void Database::setSqlDialect(int dialect)
{
    d->dialect = dialect;
}

int Database::sqlDialect() const
{
    return d->dialect;
}

void Database::setFollowDatabaseCharSet(bool follow)
{
    d->followCharSet = follow;
}

WireCharSet Database::charSet() const
{
    return connected() ? d->charSet : WireCharSet::Utf8;
}

void Database::setDefaultTransaction(Transaction* transaction)
{
    d->defaultTransaction = transaction;
    if (transaction && !transaction->defaultDatabase())
        transaction->setDefaultDatabase(this);
}

Transaction* Database::defaultTransaction() const
{
    return d->defaultTransaction;
}

void Database::open()
{
    // An open connection is left as it is, so a changed name, parameter or character set option
    // takes effect only after a close().
    if (connected())
        return;
    // Our own databases are ISO8859_1: try that first, so that they take one attachment.
    const WireCharSet first = d->followCharSet ? WireCharSet::Latin1 : WireCharSet::Utf8;
    d->attach(first);
    if (!d->followCharSet)
        return;
    // When the catalogue asks for UTF8, say, the Latin1 attachment is given up and a second one
    // made. Should reading the catalogue have broken the link, close() finds nothing to do and
    // attach() starts afresh.
    if (const WireCharSet wanted = connectionCharSetFor(d->usedCharSets(this)); wanted != first) {
        close();
        d->attach(wanted);
    }
}

// A catalogue that cannot be read leaves the choice to UTF8, which holds everything.
QStringList Database::Impl::usedCharSets(Database* self)
{
    QStringList used;
    try {
        // Declared in this order so that the query is destroyed first: its destructor still calls
        // detach() on the transaction.
        Transaction reading(self);
        Query catalogue(self, &reading);
        catalogue.setSql(usedCharSetsSql);
        catalogue.open();
        while (catalogue.next())
            used << catalogue.asString(0);
        catalogue.close();
        reading.commit();
    } catch (const Error& e) {
        qWarning("Reading the character sets of %s failed: %s", qUtf8Printable(name), e.what());
        // A list read halfway could point to a set that does not fit the columns still unread.
        used.clear();
    }
    return used;
}

void Database::Impl::attach(WireCharSet set)
{
    try {
        detail::ParamBlock dpb(status, Firebird::IXpbBuilder::DPB);
        identify(dpb, paramValue(params, QLatin1StringView("user_name")),
                 paramValue(params, QLatin1StringView("password")));
        dpb.string(isc_dpb_lc_ctype, charSetName(set)).integer(isc_dpb_sql_dialect, dialect);
        // The block's length and buffer are read only here, after the last tag has gone in.
        attachment.reset(detail::provider()->attachDatabase(&status, name.toUtf8().constData(),
                                                          dpb.length(), dpb.buffer()));
        // Set only once the attachment exists, as charSet() and the queries' encoding rely on it.
        charSet = set;
    } catch (const Firebird::FbException& e) {
        // No database is passed, since there is no attachment yet to forget.
        throw detail::failure(e, nullptr);
    }
    // Reached only on success: after a failed attempt the flag stays, and the next reopenIfLost()
    // tries again.
    linkLost = false;
}

bool Database::reopenIfLost()
{
    if (!d->linkLost || connected())
        return false;
    open();
    return true;
}

// The default transaction commits; any other one still running on this attachment
// cannot outlive it and rolls back.
void Database::Impl::endTransactions()
{
    // Committed only when it is active here, as the default transaction may be idle.
    if (defaultTransaction && std::find(transactions.begin(), transactions.end(), defaultTransaction) != transactions.end())
        defaultTransaction->commit();
    // Goes over a copy, because a transaction that ends can leave the list during the loop.
    for (Transaction* other : std::vector(transactions))
        other->rollback();
}

void Database::Impl::releaseStatements()
{
    // A copy here too: dropHandles() calls delist(), which erases from the list being walked.
    for (Query* query : std::vector(queries))
        query->dropHandles();
}

void Database::close()
{
    // Runs on every way out, so it also undoes the flag that connectionLost() sets when the link
    // breaks during the close.
    const auto closed = qScopeGuard([this] { d->linkLost = false; });  // closed on purpose: nothing to reopen
    if (!connected())
        return;
    try {
        // Transactions end first, while the attachment can still carry their commit or rollback;
        // then the statements go, and the attachment last.
        d->endTransactions();
        d->releaseStatements();
        d->attachment->detach(&d->status);
        d->attachment.forget();
    } catch (const Firebird::FbException& e) {
        // failure() may call connectionLost(), so connected() is asked only afterwards. Still
        // connected means a real refusal, which the caller must see.
        const Error error = detail::failure(e, this);
        if (connected())
            throw error;
    } catch (const Error&) {
        // A broken link has already dropped the attachment: the database is closed all the same.
        if (connected())
            throw;
    }
}

void Database::dropDatabase()
{
    open();
    try {
        // Nothing of a dropped database is kept, so nothing is committed.
        for (Transaction* transaction : std::vector(d->transactions))
            transaction->rollback();
        // The statements are let go before the drop, as they belong to the attachment that
        // disappears with it.
        d->releaseStatements();
        d->attachment->dropDatabase(&d->status);
        d->attachment.forget();
    } catch (const Firebird::FbException& e) {
        throw detail::failure(e, this);
    }
}

bool Database::connected() const
{
    return bool(d->attachment);
}

void Database::createDatabase(const QString& name, const QString& user, const QString& password,
                              int pageSize, const QString& charSet)
{
    // A static method has no Impl, so it brings its own status vector.
    detail::Status status;
    try {
        detail::ParamBlock dpb(status, Firebird::IXpbBuilder::DPB);
        identify(dpb, user, password);
        dpb.integer(isc_dpb_page_size, pageSize)
            .string(isc_dpb_set_db_charset, charSet.toUtf8())
            .integer(isc_dpb_sql_dialect, createdDialect)
            .string(isc_dpb_lc_ctype, connectionCharSet);
        // Held by a Ref so that a failing detach still releases the new attachment.
        detail::Ref<Firebird::IAttachment> created(
            detail::provider()->createDatabase(&status, name.toUtf8().constData(), dpb.length(), dpb.buffer()));
        created->detach(&status);
        created.forget();
    } catch (const Firebird::FbException& e) {
        throw detail::failure(e, nullptr);
    }
}

Firebird::IAttachment* Database::attachment() const
{
    return d->attachment.get();
}

void Database::connectionLost()
{
    // Cursors and statements go before their transactions, and those before the attachment.
    for (Query* query : std::exchange(d->queries, {}))
        query->dropHandles();
    for (Transaction* transaction : std::exchange(d->transactions, {}))
        transaction->forget();
    // Released, a broken attachment would be detached over a link the server may never
    // answer again (it shut the attachment down): it is left to the library.
    d->attachment.forget();
    d->linkLost = true;
}

void Database::enlist(Transaction* transaction)
{
    addOnce(d->transactions, transaction);
}

void Database::delist(Transaction* transaction)
{
    removeFrom(d->transactions, transaction);
}

void Database::enlist(Query* query)
{
    addOnce(d->queries, query);
}

void Database::delist(Query* query)
{
    removeFrom(d->queries, query);
}

} // namespace fb
