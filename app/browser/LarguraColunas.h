#pragma once

#include "common/TextosDasDatas.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace dataset { class Field; }

// Text widths for sizing grid columns over many records. The exact width is the
// font's own measure (QFontMetrics::horizontalAdvance), cached per distinct text;
// a cheap upper bound tells which texts cannot be wider than a given width and need
// not be measured at all. The bound adds up, from tables measured once per font, the
// advance of each Latin-1 character on its own and what each pair of neighbours adds
// to that (positive kerning; pairs that draw closer add nothing).
class MedidorLargura {
public:
    explicit MedidorLargura(const QFont& fonte);

    // Exactly what the font measures.
    int Largura(const QString& texto);
    // Never less than Largura(texto); a text with a tab or a character above Latin-1 has
    // no bound (the largest int). Of Latin-1 bytes, the bound of the text they are.
    int Limite(const QString& texto) const;
    int Limite(QByteArrayView latin1) const;
    // A coarser bound that reads no table: never less than Limite(texto), every
    // character counted as the widest Latin-1 one with the largest pair addition.
    int LimiteGrosseiro(const QString& texto) const;
    int LimiteGrosseiro(QByteArrayView latin1) const;
    // Whether the bounds tell that the Latin-1 text is no wider than `maximo`.
    bool NaoPassaDe(QByteArrayView latin1, int maximo) const;

private:
    struct Tabelas;
    template <typename Texto>
    int limite(const Texto& texto) const;
    int limiteDoTamanho(qsizetype caracteres) const;
    static const Tabelas& TabelasDe(const QFont& fonte);

    QFontMetrics metricas_;
    const Tabelas& tabelas_;
    QHash<QString, int> larguras_;
};

// A cell's text as the width rule reads it: Latin-1 bytes when it has no other
// character (no QString made), else the text itself.
struct TextoDaCelula {
    QByteArrayView latin1;  // the bytes where they are, in `espaco` or elsewhere
    QByteArray espaco;      // room for a text made for the cell, kept from cell to cell
    QString outro;
    bool emLatin1 = true;

    void Definir(const QString& texto);  // in Latin-1 when it fits
};

// The widths the column rule gives: one running maximum M for the whole pass, from the
// first column to the last and in each from the first record to the last; a value wider
// than M makes its column as wide as the value plus 8 pixels and becomes M. So a column
// takes its widest value plus 8 when that is wider than every column before it, and
// the records are read on several threads at once, each with a TextoDeCelula that
// `leitor` makes for it, which puts the edit text of a cell (column, record) into a
// TextoDaCelula. The font measures on the calling thread only. Per column: the new
// width, or -1 when no value of it beat M (the column keeps its width).
using TextoDeCelula = std::function<void(int coluna, int registro, TextoDaCelula& celula)>;
using LeitorDeCelulas = std::function<TextoDeCelula()>;
std::vector<int> LargurasDasColunas(int colunas, int registros, const LeitorDeCelulas& leitor, MedidorLargura& medidor);

// The edit texts of fields, cell by cell (column, record). A date column repeats few
// values: each date's text is made once, for this reader and its copies, which may
// read on several threads at once.
class TextosDeEdicao {
public:
    explicit TextosDeEdicao(std::vector<const dataset::Field*> campos);
    void operator()(int coluna, int registro, TextoDaCelula& celula) const;

private:
    std::vector<const dataset::Field*> campos_;
    std::shared_ptr<std::vector<TextosDasDatasCompartilhados>> datas_;  // per column
};
