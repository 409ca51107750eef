#pragma once
// Modal dialogs answered as a user would, and keys pressed in the active window.

#include "Unit1.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace testing_support {

// Answers the modal dialogs that open while it lives, in turn, each with the next of the given
// answers, and records the message boxes among them.
class DialogAnswers {
public:
    using Answer = std::function<void(QWidget*)>;
    // A progress dialog, which asks nothing, is answered only where `progressToo`: whether one
    // shows depends on the machine's speed.
    explicit DialogAnswers(std::deque<Answer> answers, bool progressToo = false)
        : answers_(std::move(answers)), progressToo_(progressToo) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    struct Box {
        QString text, informative;
        QStringList buttons;
    };
    const std::vector<Box>& boxes() const { return boxes_; }
    bool allUsed() const { return answers_.empty(); }

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == handled_ ||
            (!progressToo_ && qobject_cast<QProgressDialog*>(modal)))
            return;
        handled_ = modal;
        if (answers_.empty()) { // not expected: recorded, and closed so that the test goes on
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                ADD_FAILURE() << "unexpected box: " << box->text().toStdString();
            else
                ADD_FAILURE() << "unexpected dialog: " << modal->windowTitle().toStdString();
            QTimer::singleShot(0, modal, [modal] { qobject_cast<QDialog*>(modal)->reject(); });
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Box seen{box->text(), box->informativeText(), {}};
            for (const QAbstractButton* button : box->buttons())
                seen.buttons.append(button->text());
            boxes_.push_back(seen);
        }
        const Answer next = answers_.front();
        answers_.pop_front();
        // Outside the timer's own call, so that a dialog the answer opens is answered too.
        QTimer::singleShot(0, modal, [next, modal] { next(modal); });
    }
    QTimer timer_;
    QPointer<QWidget> handled_;
    std::deque<Answer> answers_;
    bool progressToo_;
    std::vector<Box> boxes_;
};

// Answers for a box: press OK, or the button of the given text.
inline void pressOk(QWidget* modal) {
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
}
inline void pressButton(QWidget* modal, const QString& text) {
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button->click();
    ADD_FAILURE() << "no button " << text.toStdString();
}
inline void pressOpen(QWidget* modal) {
    pressButton(modal, QStringLiteral("&Open\u2026"));
}
// As a user answers a file dialog: the path typed over what is there where the dialog has put
// the focus, then Return.
inline void typeIntoDialog(QFileDialog* dialog, const std::filesystem::path& path) {
    QWidget* typedInto = dialog->focusWidget();
    ASSERT_NE(typedInto, nullptr);
    QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typedInto, QString::fromStdString(path.string()));
    QTest::keyClick(typedInto, Qt::Key_Return);
}

// Answers for the file dialog: choose `file`, checking where it started, or cancel.
inline DialogAnswers::Answer choose(const std::filesystem::path& file,
                                    const std::filesystem::path& from) {
    return [file, from](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(
            std::filesystem::equivalent(dialog->directory().absolutePath().toStdString(), from))
            << "starts in " << dialog->directory().absolutePath().toStdString();
        typeIntoDialog(dialog, file);
    };
}
inline void cancel(QWidget* modal) {
    qobject_cast<QFileDialog*>(modal)->reject();
}

// The file dialog's choice of a folder, typed where it puts the focus, then Return. A folder is
// chosen from the home folder: the working folder may be the sample's, or any.
inline DialogAnswers::Answer chooseFolder(const std::filesystem::path& folder) {
    return [folder](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog->directory().absolutePath(), QDir::homePath());
        typeIntoDialog(dialog, folder);
    };
}

// The save dialog's answer: `file` typed, with the file type `filter` chosen where given.
inline DialogAnswers::Answer saveAs(const std::filesystem::path& file, const QString& filter = {}) {
    return [file, filter](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        typeIntoDialog(dialog, file);
    };
}

// The export's options dialog answered: `set` changes what it offers, then Export is pressed.
inline DialogAnswers::Answer exportWith(const std::function<void(QDialog*)>& set = {}) {
    return [set](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("exportOptions"));
        if (set)
            set(dialog);
        pressButton(dialog, QStringLiteral("&Export"));
    };
}

// The comparison's dialog answered: every counter as offered, or the range of `frames` counters
// from `first` chosen; then Compare is pressed.
inline DialogAnswers::Answer compareWith(std::optional<std::pair<int, int>> range = {}) {
    return [range](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("compareOptions"));
        if (range) {
            dialog->findChild<QRadioButton*>(QStringLiteral("compareRange"))->click();
            dialog->findChild<QSpinBox*>(QStringLiteral("compareFirst"))->setValue(range->first);
            dialog->findChild<QSpinBox*>(QStringLiteral("compareFrames"))->setValue(range->second);
        }
        pressButton(dialog, QStringLiteral("&Compare"));
    };
}

// A key pressed in the active window, with the focus in Memo1, as a user would.
inline void pressKey(TForm1& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, static_cast<Qt::Key>(key), modifiers);
}

} // namespace testing_support
