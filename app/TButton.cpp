/*
 * Turns Return and Enter into clicks; the base class handles other keys.
 */
#include "TButton.h"

#include <QKeyEvent>

void TButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        click();
    else
        QPushButton::keyPressEvent(event);
}
