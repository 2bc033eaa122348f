#pragma once

// Marks what libplatform exports; everything else stays inside the library.
#define PLAT_API __attribute__((visibility("default")))
