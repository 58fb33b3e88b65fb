/*
 * Keeps one process-wide set of view pointers and nulls those equal to a given view.
 */
#include "Engine/Graphics/CurrentView.h"

void CurrentView::Forget(const IViewSource* view)
{
    for (IViewSource** field : {&camera, &applied, &projector})
        if (*field == view)
            *field = nullptr;
}

CurrentView& GetCurrentView()
{
    static CurrentView view;
    return view;
}
