#pragma once

#include <QString>

// The name a screen reader gives a control that selects one item of a list
// where names repeat (the copies of a duplicate set are all "holiday.jpg",
// two threats can share a signature's name): the item and where it lies,
// "holiday.jpg in /home/me/Pictures", so each box tells which it ticks.
QString nameInPlace(const QString& name, const QString& place);
