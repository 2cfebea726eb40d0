/*
 * Turns an HTML template into a self-contained page by swapping its picture markers for inline PNG
 * images. Montar goes through the markers in one pass, copies the text between them, has Embutida
 * encode the pictures, and notes the ids that lack a partner on either side. The page is returned
 * when both lists are empty; otherwise one exception names all the ids at once.
 */
#include "ajuda/Ajuda.h"

#include "sys/Exception.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QStringList>

namespace ajuda {

namespace {

QString Embutida(const Figura& figura)
{
    QByteArray png;
    QBuffer destino(&png);
    destino.open(QIODevice::WriteOnly);
    figura.imagem.save(&destino, "PNG");
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\" alt=\"%4\">")
        .arg(QString::fromLatin1(png.toBase64()))
        .arg(figura.imagem.width())
        .arg(figura.imagem.height())
        .arg(figura.titulo.toHtmlEscaped());
}

}  // namespace

QString Marcador(const QString& id)
{
    return QStringLiteral("<!--FIGURA %1-->").arg(id);
}

QString Montar(const QString& modelo, const QMap<QString, Figura>& figuras)
{
    // An id is made of lowercase letters and underscores: menu_exportar is found, while a marker
    // with a digit or a capital in its id stays in the page as a plain HTML comment.
    static const QRegularExpression marcador(QStringLiteral("<!--FIGURA ([a-z_]+)-->"));
    QString pagina;
    QStringList faltam;
    QStringList usadas;
    qsizetype depoisDoUltimo = 0;
    for (const QRegularExpressionMatch& achado : marcador.globalMatch(modelo)) {
        pagina += modelo.mid(depoisDoUltimo, achado.capturedStart() - depoisDoUltimo);
        depoisDoUltimo = achado.capturedEnd();
        const QString id = achado.captured(1);
        if (const auto figura = figuras.constFind(id); figura != figuras.cend()) {
            pagina += Embutida(*figura);
            usadas << id;
        } else {
            faltam << id;
        }
    }
    // The text after the last marker; with no marker at all this is the whole template.
    pagina += modelo.mid(depoisDoUltimo);
    QStringList sobram;
    for (const QString& id : figuras.keys())
        if (!usadas.contains(id))
            sobram << id;
    if (!faltam.isEmpty() || !sobram.isEmpty())
        throw sys::Exception(QStringLiteral("The help template and the windows pictured differ: not pictured [%1], "
                                            "not in the template [%2]")
                                 .arg(faltam.join(QStringLiteral(", ")), sobram.join(QStringLiteral(", "))));
    return pagina;
}

}  // namespace ajuda
