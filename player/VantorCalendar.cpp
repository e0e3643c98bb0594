// The calendar panel and the time table's requests.
#include "Vantor.h"

// Still to come with the calendar and the time table glue.
void Vantor::slotGotoClndClicked() {}
void Vantor::slotCalendarSelChanged() {}
void Vantor::slotChangeCalenderPage(int, int) {}
void Vantor::slotGotoSearch() {}
void Vantor::slotRecStartEndDateTime() {}
void Vantor::slotNeedRecordedData() {}
void Vantor::slotTTWideView() {}
void Vantor::slotTTRefresh() {}
void Vantor::slotViewOneDay() {}
void Vantor::slotRecvCalendar(unsigned long long) {}
void Vantor::slotArriveRecDateInfo(void*) {}
void Vantor::slotArriveRecordInfo(void*) {}
