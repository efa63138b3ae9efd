// The barcode object in the XML report form.
#include "barcode/barcode_view.h"
#include "report/xml_form.h"

void TfrBarCodeView::WriteXml(TfrXmlElement& element)
{
    TfrView::WriteXml(element);
    if (!Memo.empty())
        element.Add("Text", Memo.front());
    element.AddInteger("BarType", Params.BarType);
    element.AddInteger("CalcCheckSum", Params.CalcCheckSum ? 1 : 0);
    element.AddNumber("Rotation", Params.Rotation);
    element.AddInteger("ShowText", Params.ShowText ? 1 : 0);
    element.AddNumber("Zoom", Params.Zoom);
    AddDataFieldAttributes(Globals(), element, Memo);
}
