#include "forms/lineeditstart.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>

void showValuesFromStart(QWidget *form)
{
    for (QLineEdit *edit : form->findChildren<QLineEdit *>()) {
        // The editors inside spin and combo boxes place their own cursor.
        QWidget *owner = edit->parentWidget();
        if (qobject_cast<QAbstractSpinBox *>(owner) || qobject_cast<QComboBox *>(owner))
            continue;
        edit->setCursorPosition(0);
        // setText() clears the modified flag; the user's typing sets it.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
            if (!edit->isModified())
                edit->setCursorPosition(0);
        });
    }
}
