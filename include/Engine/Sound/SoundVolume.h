// The one volume curve of the sound code: a volume 0..100 as hundredths of a decibel
// and back.
#pragma once

// 0 (and below) gives -10000; v gives floor(5000 x log10(v / 100) + 0.5) in single
// precision: 50 gives -1505, 1 gives -10000.
int PercentToMillibels(int volume);
// -10000 (and below) gives 0; mb gives floor(100 x 10^(mb x 0.0002) + 0.5): -1505
// gives 50.
int MillibelsToPercent(int millibels);
