#pragma once

#include <QString>

class QApplication;

// The program's start: the main window is made (hidden), then the data module, which
// may ask for a login; then the main window is shown and the message loop runs. A
// refused login ends the program right there, before the main window takes any command.
// Returns the program's exit code.
int ExecutarTablaro(QApplication& aplicacao, const QString& pastaPrograma);
