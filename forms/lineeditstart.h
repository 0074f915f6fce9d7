#pragma once
// Line edits that show a value from its start.
class QWidget;

// Makes every line edit of the form on `form` show a text that the program
// puts into it from its first character: the cursor goes to the start
// whenever the text is set, so a long path or value is read from its
// beginning instead of its end. What the user types is left as typed.
void showValuesFromStart(QWidget *form);
