#pragma once
// A push button that, like the classic controls, also clicks on Return and Enter while it has
// the focus.

#include <QPushButton>

class TButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
