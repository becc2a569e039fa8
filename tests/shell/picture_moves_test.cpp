// Moving through the list: which moves change the current entry and which
// only beep.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/shell_fixture.h"
#include "shell/viewer.h"

namespace {

enum Move { Previous, Next, First, Last, Advance };

// The call's expected return value is `changed`; `after` and `beeps` are the index and the number
// of beeps it must leave. An empty list goes with a current of -1.
struct MoveCase {
    const char* what;
    Move move;
    int count;
    int current;
    int changed;
    int after;
    int beeps;
};

// The -1 at the end matches no expected result, so a move without a case of its own fails the
// test.
int RunMove(Move move) {
    switch (move) {
    case Previous:
        return PreviousPicture();
    case Next:
        return NextPicture();
    case First:
        return FirstPicture();
    case Last:
        return LastPicture();
    case Advance:
        return AdvancePicture();
    }
    return -1;
}

TEST(PictureMoves, ChangeTheCurrentEntryOrBeepAtTheBounds) {
    // Previous and Next beep when they cannot move, First and Last stay silent, and Advance wraps
    // from 2 to 0 in a list of three. Advance over a single entry returns 1 although the index
    // stays 0.
    const MoveCase cases[] = {
        {"previous", Previous, 3, 2, 1, 1, 0},
        {"previous on the first", Previous, 3, 0, 0, 0, 1},
        {"previous on an empty list", Previous, 0, -1, 0, -1, 1},
        {"next", Next, 3, 0, 1, 1, 0},
        {"next on the last", Next, 3, 2, 0, 2, 1},
        {"next on an empty list", Next, 0, -1, 0, -1, 1},
        {"first", First, 3, 2, 1, 0, 0},
        {"first on the first", First, 3, 0, 0, 0, 0},
        {"first on an empty list", First, 0, -1, 0, -1, 0},
        {"last", Last, 3, 0, 1, 2, 0},
        {"last on the last", Last, 3, 2, 0, 2, 0},
        {"last on an empty list", Last, 0, -1, 0, -1, 0},
        {"advance", Advance, 3, 1, 1, 2, 0},
        {"advance wraps", Advance, 3, 2, 1, 0, 0},
        {"advance over a single entry", Advance, 1, 0, 1, 0, 0},
        {"advance on an empty list", Advance, 0, -1, 0, -1, 0},
    };
    for (const MoveCase& c : cases) {
        std::vector<std::string> names;
        for (int i = 0; i < c.count; i++) names.push_back("p" + std::to_string(i) + ".jps");
        // The list is rebuilt for each row, so no row depends on where the one before it stopped.
        // The capture lives for one iteration, which keeps beeps from adding up across rows.
        shelltest::SetPictureList(names, c.current);
        shelltest::TraceCapture trace;
        EXPECT_EQ(RunMove(c.move), c.changed) << c.what;
        EXPECT_EQ(PictureList.current, c.after) << c.what;
        EXPECT_EQ(trace.Count("beep"), c.beeps) << c.what;
        EXPECT_EQ(PictureList.count, c.count) << c.what;
    }
    FreePictureList();
}

}  // namespace
