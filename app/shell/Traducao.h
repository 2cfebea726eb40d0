#pragma once

class QCoreApplication;

// Qt's own texts (file dialogs, standard buttons, context menus) in Brazilian Portuguese,
// whatever the environment's language; the program's dates and numbers keep their own
// formats. False when the translation is not installed (Qt then speaks English).
bool CarregarTraducaoDoQt(QCoreApplication& aplicacao);
