#pragma once
// The block size the block-size label shows next: it cycles through the powers of two from 1 to
// 8192, continuing from its own last value.
extern int BlockSizeCycle;
