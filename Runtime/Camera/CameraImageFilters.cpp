/*
 * Forwards the adding and removing of image filters to the camera's filter collection.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"

void Camera::AddImageFilter(const ImageFilter& filter)
{
    m_ImageFilters->AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    m_ImageFilters->RemoveImageFilter(filter);
}
