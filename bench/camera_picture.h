#pragma once
#include <QByteArray>

// A 12-megapixel (4000 x 3000) JPEG with broad shapes and fine grain, so that it has the size and
// the detail of a camera's photo (about 5 MB at quality 92) rather than the few bytes of a flat
// test card. `seed` varies the grain. Takes a second or two to make.
QByteArray cameraPicture(int seed = 12);
