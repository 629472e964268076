#pragma once
// A firmware file as a head's build would hand it out: the image of a small
// program in Intel hex, made by objcopy (extended address, data, start address
// and end records, their checksums computed by the tool, not by us).

#include <QString>

// Writes the sample with CR LF line ends into the test's home and returns its
// path; empty when it cannot.
QString SampleFirmware();
