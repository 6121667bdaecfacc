#pragma once

// How byte counts are counted: file and decimal take 1,000 bytes to the
// kilobyte, memory and binary 1,024. The numbers are the stored/passed values.
enum class ByteCountStyle { file = 0, memory = 1, decimal = 2, binary = 3 };
