/*
 * Keeps deleted records as text in a table of the database and puts them back on request. Gravar
 * encodes the fields with Codificar and stores them in the caller's transaction; Restaurar takes
 * the row out, decodes it, checks it against the present table and inserts it, all in one
 * transaction, so a refusal at any step leaves the record in the trash. Garantir creates the table
 * and its sequence, and has to run before anything is stored. The listing and counting calls look
 * for the table first and give an empty result without it.
 */
#include "base/Lixeira.h"

#include "base/Catalogo.h"
#include "base/MensagensServidor.h"
#include "dataset/SqlText.h"
#include "fb/Database.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <ibase.h>

#include <cstdlib>

namespace Lixeira {

const QString Tabela = QStringLiteral("LIXEIRA");
const QString Gerador = QStringLiteral("GEN_LIXEIRA");

namespace {

// Decodificar compares this line exactly, so changing it would make the records already stored
// unreadable.
const QString Cabecalho = QStringLiteral("TABLARO registro 1");
// Both the width of the DESCRICAO column at creation and the limit Gravar cuts to. A table that
// already exists keeps the width it was created with.
constexpr int TamanhoDescricao = 500;

// Each kind of value as the text names it, in the order of fb::Value's alternatives.
const QString Especies[]
    = {QStringLiteral("NULO"),    QStringLiteral("TEXTO"), QStringLiteral("INTEIRO"), QStringLiteral("DECIMAL"),
       QStringLiteral("DUPLO"),   QStringLiteral("DATA"),  QStringLiteral("HORA"),    QStringLiteral("MOMENTO"),
       QStringLiteral("BINARIO"), QStringLiteral("LOGICO")};

// Tab separates the parts of a stored line and line feed ends it, so neither may appear raw inside
// a part. The backslash is escaped as well; otherwise a backslash typed before the letter t would
// come back as a tab.
QString Escapar(const QString& texto)
{
    QString saida;
    saida.reserve(texto.size());
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '\\': saida += QStringLiteral("\\\\"); break;
        case '\t': saida += QStringLiteral("\\t"); break;
        case '\r': saida += QStringLiteral("\\r"); break;
        case '\n': saida += QStringLiteral("\\n"); break;
        default: saida += c;
        }
    }
    return saida;
}

// Undoes Escapar. An escape that Escapar does not write is refused instead of being passed
// through, so damaged text is noticed.
QString Desescapar(const QString& texto)
{
    QString saida;
    saida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] != QLatin1Char('\\')) {
            saida += texto[i];
            continue;
        }
        // Steps on to the letter after the backslash; a backslash with nothing after it means the
        // field was cut.
        if (++i == texto.size())
            throw sys::Exception(QStringLiteral("barra invertida no fim de um campo"));
        switch (texto[i].unicode()) {
        case '\\': saida += QLatin1Char('\\'); break;
        case 't': saida += QLatin1Char('\t'); break;
        case 'r': saida += QLatin1Char('\r'); break;
        case 'n': saida += QLatin1Char('\n'); break;
        default: throw sys::Exception(QStringLiteral("sequência \\%1 desconhecida").arg(texto[i]));
        }
    }
    return saida;
}

// Splits the count of units into hours, minutes, seconds and the remaining units, padded with
// zeros to the fixed widths LerHora expects: 25 units past 13:05:09 give 13:05:09.0025.
QString TextoDaHora(const fb::Time& hora)
{
    const std::int32_t u = hora.units();
    const int segundos = u / fb::Time::unitsPerSecond;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg(segundos / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'))
        .arg(u % fb::Time::unitsPerSecond, 4, 10, QLatin1Char('0'));
}

fb::Time LerHora(const QString& texto)
{
    // The pattern checks only the shape, so 99:00:00.0000 matches; whether the time exists is left
    // to the isValid test below, which a text of the wrong shape also reaches, as a default
    // fb::Time.
    static const QRegularExpression forma(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d{4})$"));
    const QRegularExpressionMatch m = forma.match(texto);
    const fb::Time hora = m.hasMatch()
        ? fb::Time::fromUnits(((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt())
                                  * fb::Time::unitsPerSecond
                              + m.captured(4).toInt())
        : fb::Time();
    if (!hora.isValid())
        throw sys::Exception(QStringLiteral("hora inválida: ") + texto);
    return hora;
}

QDate LerData(const QString& texto)
{
    const QDate data = QDate::fromString(texto, QStringLiteral("yyyy-MM-dd"));
    if (!data.isValid())
        throw sys::Exception(QStringLiteral("data inválida: ") + texto);
    return data;
}

QString TextoDecimal(const fb::Decimal& d)
{
    const bool negativo = d.units < 0;
    // The magnitude as unsigned, so that the smallest int64 has one too.
    const quint64 magnitude = negativo ? quint64(0) - quint64(d.units) : quint64(d.units);
    QString digitos = QString::number(magnitude);
    if (d.digits > 0) {
        // Pads to one digit more than the scale, so that a zero stands before the point: 5 units
        // with 2 digits become 005 and then 0.05, while 1234 units give 12.34.
        digitos = digitos.rightJustified(d.digits + 1, QLatin1Char('0'));
        digitos.insert(digitos.size() - d.digits, QLatin1Char('.'));
    }
    return negativo ? QLatin1Char('-') + digitos : digitos;
}

fb::Decimal LerDecimal(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d+))?$"));
    const QRegularExpressionMatch m = forma.match(texto);
    bool ok = m.hasMatch();
    const QString fracao = m.captured(3);
    // The digits are joined without the point, so -12.34 gives -1234 units with 2 digits, and 1.50
    // keeps its last zero as 150 units with 2 digits. The sign is converted together with them
    // because the magnitude of the smallest int64 does not fit a positive one.
    const qint64 unidades = (m.captured(1) + m.captured(2) + fracao).toLongLong(&ok);
    // toLongLong has overwritten ok, so the match is asked for again; ok now tells whether the
    // number fits 64 bits.
    if (!m.hasMatch() || !ok)
        throw sys::Exception(QStringLiteral("decimal inválido: ") + texto);
    return {unidades, int(fracao.size())};
}

// The stored form of a value, which ValorDe must be able to read back. Null and an empty string
// both give an empty text; only the kind word written beside it tells them apart. A double is
// written with 17 significant digits, enough to get the very same number back, and binary data
// goes as base64. The last branch is the boolean.
QString TextoDe(const fb::Value& valor)
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, fb::Decimal>)
                return TextoDecimal(v);
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', 17);
            else if constexpr (std::is_same_v<T, QDate>)
                return v.toString(QStringLiteral("yyyy-MM-dd"));
            else if constexpr (std::is_same_v<T, fb::Time>)
                return TextoDaHora(v);
            else if constexpr (std::is_same_v<T, fb::Timestamp>)
                return v.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + TextoDaHora(v.time);
            else if constexpr (std::is_same_v<T, fb::Binary>)
                return QString::fromLatin1(v.bytes.toBase64());
            else
                return v ? QStringLiteral("true") : QStringLiteral("false");
        },
        valor);
}

// The reverse of TextoDe, chosen by the kind word. The positions in Especies must stay in step
// with the alternatives of fb::Value, since Codificar picks the word by the value's index.
fb::Value ValorDe(const QString& especie, const QString& texto)
{
    // Only the integer and double conversions report through ok; the other readers throw on their
    // own. A boolean that is neither true nor false ends in the last branch, together with the
    // unknown kinds.
    bool ok = true;
    fb::Value valor;
    if (especie == Especies[0])
        valor = std::monostate{};
    else if (especie == Especies[1])
        valor = texto;
    else if (especie == Especies[2])
        valor = std::int64_t(texto.toLongLong(&ok));
    else if (especie == Especies[3])
        valor = LerDecimal(texto);
    else if (especie == Especies[4])
        valor = texto.toDouble(&ok);
    else if (especie == Especies[5])
        valor = LerData(texto);
    else if (especie == Especies[6])
        valor = LerHora(texto);
    else if (especie == Especies[7])
        valor = fb::Timestamp(LerData(texto.section(QLatin1Char(' '), 0, 0)),
                              LerHora(texto.section(QLatin1Char(' '), 1)));
    else if (especie == Especies[8])
        valor = fb::Binary{QByteArray::fromBase64(texto.toLatin1(), QByteArray::AbortOnBase64DecodingErrors)};
    else if (especie == Especies[9] && (texto == QLatin1String("true") || texto == QLatin1String("false")))
        valor = texto == QLatin1String("true");
    else
        throw sys::Exception(QStringLiteral("espécie de valor desconhecida: ") + especie);
    if (!ok)
        throw sys::Exception(QStringLiteral("valor %1 inválido: %2").arg(especie, texto));
    return valor;
}

void Executar(fb::Query& consulta, const QString& sql)
{
    // One query object serves several statements in turn, so the previous one is closed before the
    // text changes.
    consulta.close();
    consulta.setSql(sql);
    consulta.execSql();
}

bool ExisteNoCatalogo(fb::Query& consulta, const QString& sql)
{
    consulta.close();
    consulta.setSql(sql);
    consulta.open();
    // The first row is enough: the statement selects a constant, and only whether a row came back
    // matters.
    const bool existe = consulta.next();
    consulta.close();
    return existe;
}

bool GeradorExiste(fb::Query& consulta)
{
    return ExisteNoCatalogo(
        consulta, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = '%1'").arg(Gerador));
}

// One transaction of its own on `banco`: committed when `trabalho` ends, else rolled back.
template <typename Trabalho>
auto NumaTransacao(fb::Database& banco, Trabalho trabalho)
{
    fb::Transaction transacao(&banco);
    // With nowait, a row held by another transaction gives an error at once instead of making the
    // user wait; Retirar relies on this to tell that someone else is busy with the record. With
    // read_committed, each statement sees what others have committed by then.
    transacao.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    transacao.startTransaction();
    // Declared after the transaction, so the query is destroyed before the transaction it uses.
    fb::Query consulta(&banco, &transacao);
    // Work that returns nothing has no result to hold, hence the two branches. In the other one
    // the commit comes before the return, so the caller gets a result only when the change has
    // been committed.
    if constexpr (std::is_void_v<decltype(trabalho(consulta))>) {
        trabalho(consulta);
        transacao.commit();
    } else {
        auto resultado = trabalho(consulta);
        transacao.commit();
        return resultado;
    }
}

// The codes the server may give when another transaction has changed the same row.
bool EmConflito(const fb::Error& erro)
{
    return erro.hasCode(isc_lock_conflict) || erro.hasCode(isc_update_conflict) || erro.hasCode(isc_deadlock);
}

// Takes the record out of the trash in `consulta`'s transaction: its table and text.
std::pair<QString, QString> Retirar(fb::Query& consulta, qint64 id)
{
    consulta.close();
    // Reading and deleting are a single statement, so two desktops cannot both take the same
    // record: one gets the row, the other a conflict or no row at all.
    consulta.setSql(QStringLiteral("DELETE FROM LIXEIRA WHERE ID = :ID RETURNING TABELA, REGISTRO"));
    consulta.setParam(QStringLiteral("ID"), std::int64_t(id));
    try {
        consulta.execSql();
    } catch (const fb::Error& erro) {
        if (EmConflito(erro))
            throw Recusa(QString::fromUtf8("Outro usuário está restaurando ou excluindo este registro da lixeira "
                                           "neste momento; nada foi feito."));
        throw;
    }
    // No row deleted means that another transaction had already removed the record and committed.
    if (consulta.rowsAffected() != 1)
        throw Recusa(QString::fromUtf8("Este registro não está mais na lixeira: outro usuário já o restaurou ou o "
                                       "excluiu definitivamente."));
    return {consulta.asString(0).trimmed(), consulta.asString(1)};
}

// The table as it is now must take every value of the record.
void ConferirColunas(fb::Query& consulta, const QString& tabela, const std::vector<Campo>& campos)
{
    // An empty column list is taken to mean that the table is gone.
    const std::vector<Catalogo::Coluna> atuais = Catalogo::Colunas(consulta, tabela);
    if (atuais.empty())
        throw Recusa(QString::fromUtf8("A tabela %1 não existe mais; o registro continua na lixeira.").arg(tabela));
    QSet<QString> nomesAtuais;
    for (const Catalogo::Coluna& coluna : atuais)
        nomesAtuais.insert(coluna.nome);
    // Only columns with a real value enter this set, so a stored null in a column that has since
    // become mandatory is refused as well.
    QSet<QString> comValor;
    for (const Campo& campo : campos) {
        if (!nomesAtuais.contains(campo.nome))
            throw Recusa(QString::fromUtf8("A coluna %1 do registro não existe mais na tabela %2; o registro continua "
                                           "na lixeira.")
                             .arg(campo.nome, tabela));
        if (!fb::isNull(campo.valor))
            comValor.insert(campo.nome);
    }
    // The other direction: a mandatory column the record knows nothing about stops the restore
    // here, with a clear message. A new column that is not mandatory passes, and the insert simply
    // does not name it.
    for (const Catalogo::Coluna& coluna : atuais)
        if (coluna.obrigatoria && !comValor.contains(coluna.nome))
            throw Recusa(QString::fromUtf8("A coluna %1 da tabela %2 é obrigatória e o registro guardado não tem valor "
                                           "para ela (foi incluída depois da exclusão); o registro continua na "
                                           "lixeira.")
                             .arg(coluna.nome, tabela));
}

// The column of a duplicate key, as the server names it ("Problematic key value is
// ("CODIGO" = 7)"); empty when it does not say.
QString ColunaDaChave(const fb::Error& erro)
{
    // For the text ("CODIGO" = 7) the capture is CODIGO. A key of several columns gives only the
    // first, and a message without this phrase gives an empty capture.
    static const QRegularExpression chave(QStringLiteral("Problematic key value is \\(\"([^\"]+)\""));
    return chave.match(erro.message()).captured(1);
}

// Inserts the decoded values under the columns' own names, so the present order of the columns in
// the table does not matter. Each failure of the server while inserting becomes a Recusa, and
// since it is thrown before the commit, the record is still in the trash.
void Inserir(fb::Query& consulta, const QString& tabela, const std::vector<Campo>& campos)
{
    QStringList nomes;
    QStringList parametros;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        nomes << dataset::sqltext::name(campos[i].nome);
        // Parameters are numbered instead of named after the columns, since a column name may hold
        // characters that a parameter name cannot.
        parametros << QStringLiteral(":P%1").arg(i);
    }
    consulta.close();
    // Fields CODIGO and NOME for table CLIENTES give INSERT INTO CLIENTES (CODIGO, NOME) VALUES
    // (:P0, :P1). All three parts go to a single arg call, so a percent sign inside a name is not
    // taken for a place marker.
    consulta.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(dataset::sqltext::name(tabela), nomes.join(QStringLiteral(", ")),
                             parametros.join(QStringLiteral(", "))));
    for (std::size_t i = 0; i < campos.size(); ++i)
        consulta.setParam(QStringLiteral("P%1").arg(i), campos[i].valor);
    try {
        consulta.execSql();
    } catch (const fb::Error& erro) {
        // The first code comes from a primary or unique key constraint, the second from a unique
        // index without one; for the user both are the same duplicate.
        if (erro.hasCode(isc_unique_key_violation) || erro.hasCode(isc_no_dup)) {
            const QString coluna = ColunaDaChave(erro);
            throw Recusa(
                QString::fromUtf8("Já existe na tabela %1 um registro com o mesmo valor %2; o registro "
                                  "continua na lixeira.")
                    .arg(tabela, coluna.isEmpty() ? QStringLiteral("na chave") : QStringLiteral("em ") + coluna));
        }
        throw Recusa(
            QString::fromUtf8("O registro não pôde voltar para a tabela %1 e continua na lixeira: ").arg(tabela)
            + MensagensServidor::Explicar(erro));
    }
}

}  // namespace

// Builds a readable type from the column's description. A scaled integer gets the largest
// precision its storage stands for: NUMERIC(6,2) is kept in 32 bits and so appears as
// NUMERIC(9,2). The scale arrives negative and is shown positive.
QString TipoDeclarado(const fb::Column& coluna)
{
    const int tamanho = int(coluna.length);
    // A scaled integer's description gives its storage, not its declared precision.
    if (coluna.scale < 0 && (coluna.type == SQL_SHORT || coluna.type == SQL_LONG || coluna.type == SQL_INT64))
        return QStringLiteral("%1(%2,%3)")
            .arg(coluna.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
            .arg(coluna.type == SQL_SHORT      ? 4
                     : coluna.type == SQL_LONG ? 9
                                               : 18)
            .arg(-coluna.scale);
    switch (coluna.type) {
    case SQL_VARYING: return QStringLiteral("VARCHAR(%1)").arg(tamanho);
    case SQL_TEXT: return QStringLiteral("CHAR(%1)").arg(tamanho);
    case SQL_SHORT: return QStringLiteral("SMALLINT");
    case SQL_LONG: return QStringLiteral("INTEGER");
    case SQL_INT64: return QStringLiteral("BIGINT");
    case SQL_FLOAT: return QStringLiteral("FLOAT");
    case SQL_DOUBLE: return QStringLiteral("DOUBLE PRECISION");
    case SQL_TYPE_DATE: return QStringLiteral("DATE");
    case SQL_TYPE_TIME: return QStringLiteral("TIME");
    case SQL_TIMESTAMP: return QStringLiteral("TIMESTAMP");
    case SQL_BOOLEAN: return QStringLiteral("BOOLEAN");
    case SQL_BLOB: return coluna.subType == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("BLOB");
    // A type not listed still gets a text, with its number, so that the record can be stored all
    // the same.
    default: return QStringLiteral("TIPO %1").arg(coluna.type);
    }
}

// Pairs columns and values by position and stops at the shorter list. A column with an empty field
// name is left out, since there would be no name to insert it under on a restore.
std::vector<Campo> CamposDe(const std::vector<fb::Column>& colunas, const std::vector<fb::Value>& valores)
{
    std::vector<Campo> campos;
    for (std::size_t i = 0; i < colunas.size() && i < valores.size(); ++i)
        if (!colunas[i].field.isEmpty())
            campos.push_back({colunas[i].field, TipoDeclarado(colunas[i]), valores[i]});
    return campos;
}

QString Codificar(const std::vector<Campo>& campos)
{
    // After the heading, each field takes one line of four parts separated by tabs: name, declared
    // type, kind of value and value. A text column could read NOME, VARCHAR(50), TEXTO, Ana. The
    // kind words need no escaping.
    QString texto = Cabecalho + QLatin1Char('\n');
    for (const Campo& campo : campos)
        texto += Escapar(campo.nome) + QLatin1Char('\t') + Escapar(campo.tipo) + QLatin1Char('\t')
            + Especies[campo.valor.index()] + QLatin1Char('\t') + Escapar(TextoDe(campo.valor)) + QLatin1Char('\n');
    return texto;
}

std::vector<Campo> Decodificar(const QString& texto)
{
    // Every line ends in a line feed, so the split leaves an empty last element: a heading and one
    // field give three elements, a heading alone gives two and decodes to no fields.
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // The empty last element also shows that the text is whole; one cut in the middle of a line
    // fails here.
    if (linhas.size() < 2 || linhas.front() != Cabecalho || !linhas.back().isEmpty())
        throw sys::Exception(QString::fromUtf8("O registro guardado na lixeira não está no formato do TABLARO."));
    linhas.removeFirst();
    linhas.removeLast();
    std::vector<Campo> campos;
    for (const QString& linha : linhas) {
        const QStringList partes = linha.split(QLatin1Char('\t'));
        // Tabs inside the parts were escaped, so a complete line has exactly three of them.
        if (partes.size() != 4)
            throw sys::Exception(QString::fromUtf8("O registro guardado na lixeira tem uma linha incompleta: ")
                                 + linha);
        // The readers know only the text they were given, so their error is wrapped here with the
        // column's name. The name is shown as stored, because its own decoding may be what failed.
        try {
            campos.push_back({Desescapar(partes[0]), Desescapar(partes[1]), ValorDe(partes[2], Desescapar(partes[3]))});
        } catch (const sys::Exception& e) {
            throw sys::Exception(QString::fromUtf8("O registro guardado na lixeira tem um valor ilegível na coluna "
                                                   "%1: %2")
                                     .arg(partes[0], e.message()));
        }
    }
    return campos;
}

// The value as shown to people, with day before month and a decimal comma; it is not meant to be
// read back. Kinds without a branch of their own, such as text, integers and null, fall through to
// TextoDe.
QString TextoDoValor(const fb::Value& valor)
{
    if (const auto* data = std::get_if<QDate>(&valor))
        return data->toString(QStringLiteral("dd/MM/yyyy"));
    if (const auto* momento = std::get_if<fb::Timestamp>(&valor))
        return momento->toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (const auto* hora = std::get_if<fb::Time>(&valor))
        return hora->toQTime().toString(QStringLiteral("HH:mm:ss"));
    if (const auto* decimal = std::get_if<fb::Decimal>(&valor))
        return TextoDecimal(*decimal).replace(QLatin1Char('.'), QLatin1Char(','));
    // With 15 digits 0.1 appears as 0,1; the 17 digits of the stored form would show
    // 0.10000000000000001.
    if (const auto* duplo = std::get_if<double>(&valor))
        return QString::number(*duplo, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    if (std::holds_alternative<fb::Binary>(valor))
        return QStringLiteral("(BLOB)");
    return TextoDe(valor);
}

QString Descricao(const std::vector<Campo>& campos)
{
    QStringList linhas;
    for (const Campo& campo : campos)
        linhas << campo.nome + QStringLiteral(" = ") + TextoDoValor(campo.valor);
    // The separator goes only between fields, so there is none after the last: CODIGO = 7, a
    // carriage return, NOME = Ana.
    return linhas.join(QLatin1Char('\r'));
}

bool Existe(fb::Query& consulta)
{
    return ExisteNoCatalogo(consulta,
                            QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'").arg(Tabela));
}

void Garantir(fb::Database& banco)
{
    // The sequence and the table are looked for separately, so a trash that has only one of them
    // is completed instead of failing on the one already there.
    const auto fazer = [](fb::Query& consulta) {
        if (!GeradorExiste(consulta))
            Executar(consulta, QStringLiteral("CREATE SEQUENCE ") + Gerador);
        if (!Existe(consulta))
            Executar(
                consulta,
                QStringLiteral("CREATE TABLE LIXEIRA (ID BIGINT NOT NULL PRIMARY KEY, TABELA VARCHAR(31) NOT NULL, "
                               "EXCLUIDO_EM TIMESTAMP NOT NULL, USUARIO VARCHAR(63), DESCRICAO VARCHAR(%1), "
                               "REGISTRO BLOB SUB_TYPE TEXT NOT NULL)")
                    .arg(TamanhoDescricao));
    };
    // The second look runs in a new transaction, after the failed one has ended, and so sees what
    // another desktop has committed. If something is still missing, the error passed on is the one
    // from the creation.
    try {
        NumaTransacao(banco, fazer);
    } catch (const fb::Error&) {
        // Another desktop may have made it in the meantime; only a trash still missing fails.
        if (!NumaTransacao(banco, [](fb::Query& consulta) { return Existe(consulta) && GeradorExiste(consulta); }))
            throw;
    }
}

// Works in the caller's transaction and does not commit, so that storing the record and deleting
// it from its table can succeed or fail together. When this throws, the caller must not go on with
// the deletion, as the message already tells the user that the record was not deleted.
void Gravar(fb::Transaction& transacao, const QString& tabela, const QString& usuario, const QString& descricao,
            const std::vector<Campo>& campos)
{
    try {
        fb::Query consulta(transacao.defaultDatabase(), &transacao);
        consulta.setSql(QStringLiteral("INSERT INTO LIXEIRA (ID, TABELA, EXCLUIDO_EM, USUARIO, DESCRICAO, REGISTRO) "
                                       "VALUES (NEXT VALUE FOR %1, :TABELA, CURRENT_TIMESTAMP, :USUARIO, :DESCRICAO, "
                                       ":REGISTRO)")
                            .arg(Gerador));
        consulta.setParam(QStringLiteral("TABELA"), tabela.trimmed());
        // 63 is the width of the USUARIO column; a longer name would make the insert fail.
        consulta.setParam(QStringLiteral("USUARIO"), usuario.left(63));
        // A description of 620 characters keeps its first 497 plus the three dots, exactly 500;
        // one of 500 is stored whole. The cut affects only what is listed, because REGISTRO holds
        // the complete values.
        consulta.setParam(QStringLiteral("DESCRICAO"),
                          descricao.size() > TamanhoDescricao
                              ? descricao.left(TamanhoDescricao - 3) + QStringLiteral("...")
                              : descricao);
        consulta.setParam(QStringLiteral("REGISTRO"), Codificar(campos));
        consulta.execSql();
    } catch (const sys::Exception& e) {
        throw sys::Exception(QString::fromUtf8("o registro não pôde ser guardado na lixeira, por isso não foi "
                                               "excluído. ")
                             + MensagensServidor::Explicar(e));
    }
}

QString UsuarioDaMaquina()
{
    // The first of these variables that is not empty wins; without any, the name of the home
    // folder stands in for the user.
    for (const char* variavel : {"USER", "LOGNAME", "USERNAME"})
        if (const QString nome = qEnvironmentVariable(variavel); !nome.isEmpty())
            return nome;
    return QDir::home().dirName();
}

std::vector<Item> Listar(fb::Query& consulta, const QString& tabela)
{
    std::vector<Item> itens;
    // Selecting from a table that does not exist would be an error, and a database whose trash was
    // not created yet simply has nothing to list.
    if (!Existe(consulta))
        return itens;
    consulta.close();
    // An empty table name lists the whole trash. The newest deletions come first, and records with
    // the same time are ordered by ID, which grows with the sequence. The cast gives the parameter
    // the declared type of the TABELA column.
    consulta.setSql(QStringLiteral("SELECT ID, TABELA, EXCLUIDO_EM, USUARIO, DESCRICAO FROM LIXEIRA")
                    + (tabela.isEmpty() ? QString() : QStringLiteral(" WHERE TABELA = CAST(:TABELA AS VARCHAR(31))"))
                    + QStringLiteral(" ORDER BY EXCLUIDO_EM DESC, ID DESC"));
    if (!tabela.isEmpty())
        consulta.setParam(QStringLiteral("TABELA"), tabela);
    consulta.open();
    // EXCLUIDO_EM is declared NOT NULL, which is why std::get can ask for the timestamp without
    // testing for null.
    while (consulta.next())
        itens.push_back({consulta.asInt64(0), consulta.asString(1).trimmed(),
                         std::get<fb::Timestamp>(consulta.value(2)).toQDateTime(), consulta.asString(3),
                         consulta.asString(4)});
    consulta.close();
    return itens;
}

QStringList TabelasNaLixeira(fb::Query& consulta)
{
    QStringList tabelas;
    if (!Existe(consulta))
        return tabelas;
    consulta.close();
    consulta.setSql(QStringLiteral("SELECT DISTINCT TABELA FROM LIXEIRA ORDER BY TABELA"));
    consulta.open();
    while (consulta.next())
        tabelas << consulta.asString(0).trimmed();
    consulta.close();
    return tabelas;
}

qint64 ContarAntigos(fb::Query& consulta, int dias)
{
    if (!Existe(consulta))
        return 0;
    consulta.close();
    // With 30 days, a record counts once it was deleted more than 30 days before the server's
    // present time. Keep the condition equal to the one in RemoverAntigos, or the number shown
    // will differ from what is removed.
    consulta.setSql(QStringLiteral("SELECT COUNT(*) FROM LIXEIRA WHERE EXCLUIDO_EM < DATEADD(-%1 DAY TO "
                                   "CURRENT_TIMESTAMP)")
                        .arg(dias));
    consulta.open();
    // COUNT gives one row even when nothing matches, so the result of next is not tested.
    consulta.next();
    const qint64 antigos = consulta.asInt64(0);
    consulta.close();
    return antigos;
}

// Needs the trash to exist: unlike ContarAntigos, it does not look for the table first. The limit
// is taken from the clock again here, so records that have passed the age since the count are
// removed too.
void RemoverAntigos(fb::Database& banco, int dias)
{
    NumaTransacao(banco, [dias](fb::Query& consulta) {
        Executar(consulta,
                 QStringLiteral("DELETE FROM LIXEIRA WHERE EXCLUIDO_EM < DATEADD(-%1 DAY TO "
                                "CURRENT_TIMESTAMP)")
                     .arg(dias));
    });
}

QString Restaurar(fb::Database& banco, qint64 id)
{
    return NumaTransacao(banco, [id](fb::Query& consulta) {
        // Taking the record out comes first because the delete also keeps other desktops away from
        // it while the rest runs. If decoding, checking or inserting throws, the commit is not
        // reached and the delete is undone with everything else.
        const auto [tabela, registro] = Retirar(consulta, id);
        const std::vector<Campo> campos = Decodificar(registro);
        ConferirColunas(consulta, tabela, campos);
        Inserir(consulta, tabela, campos);
        return tabela;
    });
}

void ExcluirDefinitivamente(fb::Database& banco, qint64 id)
{
    // The lambda has no return, so the text that Retirar hands back is dropped and NumaTransacao
    // takes its branch without a result. A record already gone is refused here just as in
    // Restaurar.
    NumaTransacao(banco, [id](fb::Query& consulta) { Retirar(consulta, id); });
}

// An empty table name clears the whole trash, any other only that table's records. The result is
// the number of rows deleted. It is one statement, so if another transaction holds one of the
// rows, the error leaves all of them in place.
qint64 Esvaziar(fb::Database& banco, const QString& tabela)
{
    return NumaTransacao(banco, [&tabela](fb::Query& consulta) {
        consulta.close();
        consulta.setSql(
            QStringLiteral("DELETE FROM LIXEIRA")
            + (tabela.isEmpty() ? QString() : QStringLiteral(" WHERE TABELA = CAST(:TABELA AS VARCHAR(31))")));
        // The parameter exists only when the WHERE was added above, so both tests must stay the
        // same.
        if (!tabela.isEmpty())
            consulta.setParam(QStringLiteral("TABELA"), tabela);
        consulta.execSql();
        return qint64(consulta.rowsAffected());
    });
}

}  // namespace Lixeira
