/*
 * Holds the terms gate's documents alongside one check flag per document, both indexed by row, and
 * exposes them to QML as a flat list with title and checked roles. setChecked is the only writer
 * of the flags and announces just the row it changed.
 */
#include "shell/terms/TermsDocumentList.h"

#include <algorithm>

// Every box starts unchecked, with exactly one flag per document.
TermsDocumentList::TermsDocumentList(std::vector<Document> documents, QObject* parent)
    : QAbstractListModel(parent)
    , m_documents(std::move(documents))
    , m_checks(m_documents.size(), false)
{
}

bool TermsDocumentList::allChecked() const
{
    // With no documents, all_of returns true, so an empty list counts as all checked.
    return std::all_of(m_checks.begin(), m_checks.end(), [](bool checked) { return checked; });
}

bool TermsDocumentList::setChecked(int index, bool checked)
{
    if (index < 0 || std::size_t(index) >= m_checks.size() || m_checks[std::size_t(index)] == checked)
        return false;
    m_checks[std::size_t(index)] = checked;
    const QModelIndex changed = this->index(index);
    emit dataChanged(changed, changed, {CheckedRole});
    return true;
}

int TermsDocumentList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_documents.size());
}

QVariant TermsDocumentList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto row = std::size_t(index.row());
    switch (role) {
    case TitleRole:
        return m_documents[row].title;
    case CheckedRole:
        return bool(m_checks[row]);
    default:
        return {};
    }
}

QHash<int, QByteArray> TermsDocumentList::roleNames() const
{
    return {{TitleRole, "title"}, {CheckedRole, "checked"}};
}
