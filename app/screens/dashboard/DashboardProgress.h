#pragma once

// A progress as the dashboard's pages print and draw it: within 0…1, with a
// value that is not a number counted as 0. An engine reports fractions, but a
// fraction made of a count divided by a zero total is not a number, and
// converting one to an integer percentage has no defined result; every page
// goes through here before it converts.
double clampedProgress(double progress);
