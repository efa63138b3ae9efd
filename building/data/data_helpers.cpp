#include "building/data/data_helpers.h"

#include "platform/codepage.h"
#include "platform/dataset_components.h"
#include "platform/stream.h"

#include <algorithm>

bool IsBlobField(const TField* field)
{
    return field != nullptr && IsBlobType(field->DataType());
}

void CopyBlobField(const TBlobField& field, Stream& target)
{
    field.SaveToStream(target);
    // Without the rewind a reader would start where the writing ended and miss the content.
    target.Seek(0);
}

void CopyBlobField(const TBlobField& field, StringList& target)
{
    field.AssignTo(target);
}

void CopyBlobField(const TBlobField& field, Graphic& target)
{
    field.AssignTo(target);
}

void ListFieldNames(TDataSet& dataSet, StringList& list)
{
    try {
        StringList names;
        if (dataSet.FieldCount() > 0) {
            for (int i = 0; i < dataSet.FieldCount(); ++i)
                names.push_back(dataSet.Fields(i).FieldName());
        } else {
            dataSet.UpdateFieldDefs();
            for (const TFieldDef& definition : dataSet.FieldDefs())
                names.push_back(definition.Name);
        }
        list = std::move(names);
    } catch (const TalwickError&) {
        // Asking which fields there are is never an error; the list is left as it was.
    }
}

TBookmark TakeBookmark(TDataSet& dataSet)
{
    return dataSet.GetBookmark();
}

void ReturnToBookmark(TDataSet& dataSet, const TBookmark& bookmark)
{
    dataSet.GotoBookmark(bookmark);
}

// A bookmark belongs to the dataset that gave it, so it must be released through that same
// dataset.
void ReleaseBookmark(TDataSet& dataSet, TBookmark& bookmark)
{
    dataSet.FreeBookmark(bookmark);
}

bool BookmarksMatch(const TDataSet& dataSet, const TBookmark& a, const TBookmark& b)
{
    return dataSet.CompareBookmarks(a, b) == 0;
}

void FieldValue(const TField& field, Variant& value)
{
    if (!field.DataSet().Active())
        field.DataSet().Open();
    // A variant holds no 64-bit integer, so large integers come as their text.
    if (field.OnGetText || field.DataType() == ftLargeint)
        value = Variant(field.DisplayText());
    else
        value = field.Value();
    if (!value.IsNull())
        return;
    // The replacement follows the field's type, so an empty text field still yields text and not a
    // number. Types without a case here, dates for instance, get integer 0.
    switch (field.DataType()) {
    case ftString:
    case ftWideString:
        value = Variant(std::string());
        break;
    case ftBoolean:
        value = Variant(false);
        break;
    default:
        value = Variant(0);
        break;
    }
}

namespace {

// The parts of a field reference, cut at its dots up to the first double quote.
StringList CutAtDots(std::string_view text)
{
    StringList parts;
    std::string part;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            // Everything from the quote on stays in one piece: Orders."Unit.Price" gives Orders
            // and "Unit.Price", the quotes still in place.
            part.append(text.substr(i));
            break;
        }
        if (text[i] == '.') {
            parts.push_back(std::move(part));
            part.clear();
        } else {
            part += text[i];
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

} // namespace

void ResolveDataField(const QObject* reportOwner, std::string_view text, TDataSet*& dataSet, std::string& fieldName)
{
    fieldName.clear();
    StringList parts = CutAtDots(text);
    // Counted over the same stretch that CutAtDots cuts, so dots behind a quote do not raise the
    // number.
    const std::size_t dots = std::count(text.begin(), std::find(text.begin(), text.end(), '"'), '.');
    // A text ending in a dot has no last part: it names no field.
    parts.resize(dots + 1);
    // Reads dataSet when it is called, not when it is defined, so each case must set dataSet
    // before asking for the field.
    const auto field = [&](std::size_t index) { return FieldNameIfPresent(dataSet, StripQuotes(parts[index])); };
    switch (dots) {
    case 0:
        if (dataSet)
            fieldName = field(0);
        break;
    case 1:
        // parts[0] holds no dot here, so the search stays among the report owner's components. A
        // missing component, or one that is no dataset, gives nullptr and with it an empty field
        // name.
        dataSet = qobject_cast<TDataSet*>(FindComponentPath(reportOwner, parts[0]));
        fieldName = field(1);
        break;
    case 2:
        // When the form is not found, dataSet keeps the value passed in; only the empty fieldName
        // tells the caller that nothing was resolved.
        if (QObject* form = FindGlobalComponent(parts[0])) {
            dataSet = qobject_cast<TDataSet*>(FindOwnedComponent(form, parts[1]));
            fieldName = field(2);
        }
        break;
    case 3:
        if (QObject* form = FindGlobalComponent(parts[0]))
            if (QObject* module = FindOwnedComponent(form, parts[1])) {
                dataSet = qobject_cast<TDataSet*>(FindOwnedComponent(module, parts[2]));
                fieldName = field(3);
            }
        break;
    default:
        break;
    }
}

std::string FieldNameIfPresent(TDataSet* dataSet, std::string_view name)
{
    if (dataSet == nullptr)
        return {};
    StringList names;
    ListFieldNames(*dataSet, names);
    const bool present =
        std::any_of(names.begin(), names.end(), [&](const std::string& field) { return SameText1251(field, name); });
    // The caller's spelling is returned, not the dataset's: orderid comes back as orderid even if
    // the field is called OrderID.
    return present ? std::string(name) : std::string();
}

QObject* FindComponentPath(const QObject* owner, std::string_view path)
{
    try {
        const std::size_t dot = path.find('.');
        if (dot == std::string_view::npos)
            return FindOwnedComponent(owner, path);
        QObject* global = FindGlobalComponent(path.substr(0, dot));
        if (global == nullptr)
            return nullptr;
        const std::string_view rest = path.substr(dot + 1);
        const std::size_t next = rest.find('.');
        if (next == std::string_view::npos)
            return FindOwnedComponent(global, rest);
        QObject* module = FindOwnedComponent(global, rest.substr(0, next));
        return module ? FindOwnedComponent(module, rest.substr(rest.rfind('.') + 1)) : nullptr;
    } catch (const TalwickError&) {
        throw EClassNotFound("Missing " + std::string(path));
    }
}

std::string StripQuotes(std::string_view text)
{
    if (text.size() > 2 && text.front() == '"' && text.back() == '"')
        return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

void SplitList(std::string_view text, StringList& list)
{
    list.clear();
    // Positions count from 1, so the loop ends once pos reaches size + 1.
    int pos = 1;
    std::string item;
    while (pos <= static_cast<int>(text.size())) {
        NextListItem(text, pos, item);
        list.push_back(item);
    }
}

void NextListItem(std::string_view text, int& pos, std::string& item)
{
    const std::size_t start = static_cast<std::size_t>(std::max(pos, 1) - 1);
    if (start >= text.size()) {
        item.clear();
        pos = static_cast<int>(text.size()) + 1;
        return;
    }
    const std::size_t end = std::min(text.find(';', start), text.size());
    item = std::string(text.substr(start, end - start));
    // Moves past the separator if there was one. In a;;b the calls starting at 1, 3 and 4 give a,
    // an empty item and b, and leave pos at 5, one past the end.
    pos = static_cast<int>(end) + 1 + (end < text.size() ? 1 : 0);
}
