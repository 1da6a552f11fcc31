// The program's version, as its version block carries it; the bug report and the update
// check read the block's product version ("2, 0, 1" reads 2.0.1).
#pragma once

#define HK_VERSION_NUMBERS 2, 0, 1, 0
#define HK_PRODUCT_VERSION_TEXT "2, 0, 1"
#define HK_FILE_VERSION_TEXT "2, 0, 1, 0"
