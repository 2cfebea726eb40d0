#pragma once

#include <QString>
#include <QStringList>

// The create-table statement as the designer composes it: a list of lines, each a
// header ("CREATE TABLE T ("), a column ("NOME VARCHAR(50),"), the key
// ("PRIMARY KEY (A,B)") or the closing (");"). Names go in as typed, without quotes:
// the server is the judge of what the user typed.
namespace Instrucao {

QString Cabecalho(const QString& tabela);
QString Coluna(const QString& nome, const QString& tipoComModificadores);

// The list holds a header.
bool TemCabecalho(const QStringList& linhas);
// The list holds a column of this name, letter case ignored.
bool TemColuna(const QStringList& linhas, const QString& nome);

// The key is already exactly this one column.
bool JaEChave(const QStringList& linhas, const QString& chave);
// Makes `chave` part of the primary key: its column loses UNIQUE, an existing key
// entry gains it, or a key entry of it alone is appended.
void AcrescentarChave(QStringList& linhas, const QString& chave);

// Readies the list to be sent: the last line loses a final comma (when
// `tirarVirgulaFinal`) and the closing is appended unless the text holds one.
void Fechar(QStringList& linhas, bool tirarVirgulaFinal);

// The statement sent to the server: every line followed by CR LF, the last one included.
QString Texto(const QStringList& linhas);

// The alter page's statements, each sent on its own. Table and column names are the
// stored ones: an ordinary upper-case name is written plain, any other in double
// quotes (inner quotes doubled), so whatever the page lists it can also change.
QString ExcluirTabela(const QString& tabela);
QString ExcluirCampo(const QString& tabela, const QString& campo);
// The new column's name is always quoted, as typed.
QString IncluirCampo(const QString& tabela, const QString& campo, const QString& tipoComModificadores);
// `posicao` counts from 1.
QString MoverCampo(const QString& tabela, const QString& campo, int posicao);

} // namespace Instrucao
