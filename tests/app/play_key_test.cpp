// Ctrl+P held down starts the player once: its repeats, marked as such or not (X servers send
// some unmarked), do not start it again from the window's counter, so it plays on at 50 frames
// a second instead of staying on the counter it was started at. Play on a player that is not
// playing from the window's counter, paused or behind a counter moved on, starts it there.
#include "Player.h"
#include "dialog_answers.h"
#include "player_clock.h"
#include "window_support.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

TEST(PlayKey, HeldDownItStartsThePlayerOnce) {
    ScratchWorkingDir dir;
    DialogAnswers noBoxes{{}};
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    Started run;
    run.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.form));
    QTest::keyClick(&run.form, Qt::Key_P, Qt::ControlModifier);
    auto* player = run.form.findChild<Player*>();
    ASSERT_NE(player, nullptr) << "Ctrl+P opened no player";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
    QTest::qWait(200);
    // The key repeats while held, about thirty times a second, in whichever window has it.
    for (const bool marked : {true, false})
        for (QWidget* window : {static_cast<QWidget*>(player), static_cast<QWidget*>(&run.form)})
            for (int repeat = 0; repeat < 5; ++repeat) {
                QTest::simulateEvent(window, true, Qt::Key_P, Qt::ControlModifier, QString(),
                                     marked);
                QTest::qWait(30);
            }
    EXPECT_GE(player->counter(), 25) << "started again by the key's repeats";
    // Paused, or with the window's counter moved on, Play starts it from the window's counter.
    QTest::keyClick(player, Qt::Key_Space);
    QTest::keyClick(&run.form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_LE(player->counter(), 2) << "paused, started again";
    QTest::keyClick(run.form.Button2, Qt::Key_Space); // "Test": the window's counter 1
    QTest::qWait(200);
    QTest::keyClick(&run.form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_LE(player->counter(), 3) << "started again from the window's counter, moved on";
    player->close();
}

TEST(PlayKey, StartsAgainUnlessSeenPlayingFromTheCounter) {
    PlayerState player;
    playFrom(player, 7, {});
    EXPECT_FALSE(playStartsAgain(player, 7, true));
    EXPECT_TRUE(playStartsAgain(player, 8, true)) << "the window's counter moved on";
    EXPECT_TRUE(playStartsAgain(player, 7, false)) << "closed, hidden or minimized";
    player.playing = false;
    EXPECT_TRUE(playStartsAgain(player, 7, true)) << "paused";
}
