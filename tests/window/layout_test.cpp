// The window as designed: the controls inside the client area, the Tab key's order over the
// controls that exist, and the window's place on screens of every shape.
#include "bitmap.h"
#include "layout.h"

#include <gtest/gtest.h>
#include <string>

TEST(Layout, EveryControlLiesInsideTheClientArea) {
    for (const ControlPlace& control : Controls) {
        const Rect& r = control.place;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= ClientWidth &&
                    r.y + r.height <= ClientHeight)
            << control.name;
        EXPECT_EQ(&controlNamed(control.name), &control);
    }
    EXPECT_EQ(DesignedFrame.width - ClientWidth, 8) << "two borders of 4";
    EXPECT_EQ(DesignedFrame.height - ClientHeight, 34) << "the caption and two borders";
}

// The reader keeps the corner of a credits image that Image2 shows, no less.
TEST(Layout, TheCreditsImageKeptIsWhatImage2Shows) {
    const Rect& image2 = controlNamed("Image2").place;
    EXPECT_EQ(KeptWidth, image2.width);
    EXPECT_EQ(KeptHeight, image2.height);
}

TEST(Layout, TheTabOrderVisitsTheFocusableControls) {
    EXPECT_EQ(std::string(TabOrder.front()), "Button1");
    for (const char* name : TabOrder) {
        const ControlKind kind = controlNamed(name).kind;
        EXPECT_NE(kind, ControlKind::Image) << name << ": a picture takes no focus";
    }
    EXPECT_THROW(controlNamed("Image4"), std::invalid_argument);
}

TEST(Layout, TheWindowOpensAtItsDesignedPlaceWhenItFits) {
    const struct {
        const char* name;
        Rect available;
        Point expected;
    } cases[] = {
        {"fits", {0, 0, 1024, 800}, {192, 107}},
        {"fits exactly", {192, 107, 737, 691}, {192, 107}},
        {"a panel at the top", {0, 150, 1280, 874}, {192, 150}},
        {"too narrow to the right", {0, 0, 853, 900}, {116, 107}},
        {"too low", {0, 0, 1280, 682}, {192, 0}},
        {"smaller than the window", {10, 20, 600, 500}, {10, 20}},
        {"a second screen to the right", {1920, 0, 1280, 1024}, {1920, 107}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(fittedPosition(DesignedFrame, k.available), k.expected) << k.name;
}

// A window of the program opens centred on its owner, and within the work area of the owner's
// monitor where the owner lies partly off it or the window is larger than the owner.
TEST(Layout, AWindowOpensCentredOnItsOwnerWithinTheWorkArea) {
    const Rect screen{0, 0, 1280, 1024};
    const struct {
        const char* name;
        Rect owner;
        int width, height;
        Rect available;
        Point expected;
    } cases[] = {
        {"centred", {192, 107, 737, 691}, 321, 131, screen, {400, 387}},
        {"an odd difference rounds towards the owner's top-left",
         {0, 0, 100, 100},
         51,
         51,
         screen,
         {24, 24}},
        {"larger than its owner", {400, 300, 200, 100}, 600, 400, screen, {200, 150}},
        {"the owner off to the right and below",
         {1100, 900, 737, 691},
         420,
         230,
         screen,
         {860, 794}},
        {"the owner off to the left and above", {-600, -500, 737, 691}, 420, 230, screen, {0, 0}},
        {"a panel at the top", {192, 0, 737, 200}, 420, 230, {0, 40, 1280, 984}, {350, 40}},
        {"larger than the work area", {192, 107, 737, 691}, 1400, 1100, screen, {0, 0}},
        {"on a second monitor to the left",
         {-1000, 200, 600, 400},
         300,
         200,
         {-1280, 0, 1280, 1024},
         {-850, 300}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(centredPosition(k.owner, k.width, k.height, k.available), k.expected) << k.name;
}
