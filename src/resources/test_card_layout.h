// Where the stereo test card puts things, in the 640 x 480 view of one eye:
// shared by the tool that draws the card and the tests that check what each
// eye of the viewer shows.
#ifndef VIEWER_RESOURCES_TEST_CARD_LAYOUT_H
#define VIEWER_RESOURCES_TEST_CARD_LAYOUT_H

// Right and bottom are exclusive.
struct TestCardBox {
    int left, top, right, bottom;
};

// A shape and its caption, drawn into both eyes with this disparity: the left
// eye sees it disparity / 2 pixels right of centreX, the right eye as far
// left, so a positive disparity (crossed) stands in front of the screen.
struct TestCardShape {
    int centreX, centreY, halfSize, disparity;
};

const int kTestCardEyeWidth = 640;
const int kTestCardEyeHeight = 480;

// The word LEFT, seen by the left eye only, and RIGHT, by the right eye only.
const TestCardBox kTestCardLeftWord = {24, 16, 316, 100};
const TestCardBox kTestCardRightWord = {324, 16, 616, 100};

// A disc in front of the screen, a square on it and a triangle behind it.
const TestCardShape kTestCardFront = {120, 196, 52, 20};
const TestCardShape kTestCardScreen = {320, 196, 52, 0};
const TestCardShape kTestCardBehind = {520, 196, 52, -20};

// Two rows of grey steps on black, the upper for the left eye only, the
// lower for the right eye only: what the other eye's row leaves behind in an
// eye is ghosting. Each row is named, in both eyes, left of it.
const int kTestCardSteps = 11;
const TestCardBox kTestCardLeftRamp = {144, 330, 606, 382};
const TestCardBox kTestCardRightRamp = {144, 402, 606, 454};
const int kTestCardRampNamesLeft = 26;

// A line in both eyes under the words, saying what each eye should see.
const TestCardBox kTestCardHint = {24, 108, 616, 128};

#endif
