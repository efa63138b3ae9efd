#pragma once
// Small database utilities on top of the dataset interface (blobs, field lists, bookmarks, values)
// and the lookup of dotted field references. Lookups match names against existing components and
// returned columns only: no text from a report ever becomes part of a query.
#include "platform/dataset.h"
#include "platform/string_list.h"
#include "platform/variant.h"

#include <QObject>
#include <string>
#include <string_view>

class Graphic;
class Stream;

// True for a field of one of the seven blob types.
bool IsBlobField(const TField* field);
// The field's content into a stream (written at its position, then the stream is rewound to 0), into
// text lines, or into a graphic.
void CopyBlobField(const TBlobField& field, Stream& target);
void CopyBlobField(const TBlobField& field, StringList& target);
void CopyBlobField(const TBlobField& field, Graphic& target);

// The dataset's field names (its fields when it has any, else its column definitions, described
// first). Never raises: on any failure the list stays as it was.
void ListFieldNames(TDataSet& dataSet, StringList& list);

TBookmark TakeBookmark(TDataSet& dataSet);
void ReturnToBookmark(TDataSet& dataSet, const TBookmark& bookmark);
void ReleaseBookmark(TDataSet& dataSet, TBookmark& bookmark);
bool BookmarksMatch(const TDataSet& dataSet, const TBookmark& a, const TBookmark& b);

// The field's value for reports, its dataset opened first when it is closed: the display text when
// the field has OnGetText or is ftLargeint, else the value; Null becomes "" for ftString and
// ftWideString, False for ftBoolean and integer 0 otherwise.
void FieldValue(const TField& field, Variant& value);

// Splits a field reference into its dataset and field; an unknown reference leaves fieldName
// empty. The text is cut at its dots up to the first double quote (the rest, quote included, is
// the last part, so a quoted field name may hold dots), and the number of dots decides:
//   0  Field                         in the dataset passed in (when there is one)
//   1  DataSet.Field                 a component of reportOwner
//   2  Form.DataSet.Field            a component of a top-level component
//   3  Form.Module.DataSet.Field     one level further
// More dots resolve nothing. The field name comes back as written, without its quotes, when the
// dataset has such a field (letter case ignored). reportOwner is the owner of the report being built.
void ResolveDataField(const QObject* reportOwner, std::string_view text, TDataSet*& dataSet, std::string& fieldName);
// name itself when the dataset has a field of that name (letter case ignored), else "".
std::string FieldNameIfPresent(TDataSet* dataSet, std::string_view name);
// Path without a dot: owner's component of that name. Otherwise the first part names a top-level
// component, and the rest one of its components, or, with one more dot, a component of one of them.
// nullptr when a name is not found; a failure of the search raises EClassNotFound "Missing " + path.
QObject* FindComponentPath(const QObject* owner, std::string_view path);

// The text between a pair of enclosing double quotes; texts of two characters or fewer stay as they are.
std::string StripQuotes(std::string_view text);
// The items of a text separated by ";": 'a;;b' gives a, "" and b; a trailing ";" adds nothing.
void SplitList(std::string_view text, StringList& list);
// The item at 1-based pos, up to the next ";" or the end; pos moves past it and its ";".
void NextListItem(std::string_view text, int& pos, std::string& item);
