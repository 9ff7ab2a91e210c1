// plonkwerk_picture_maker <folder>: paints the page's eleven embedded pictures and writes them into
// the folder as JPEG files (banner.jpg, card_classic.jpg ...). The same sources give the same bytes:
// the art is drawn from fixed seeds, the comic look's routines and its resolved lettering face.

#include "tools/pictures/PictureSet.h"

#include "ui/look/ComicFonts.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: plonkwerk_picture_maker <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    int status = 0;
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

        if (! folder.isDirectory() && ! folder.createDirectory())
        {
            std::cerr << "cannot make the folder " << folder.getFullPathName() << "\n";
            return 1;
        }

        const auto& face = Plonkwerk::UI::comicFace();
        std::cout << "lettering face: " << face.family << " " << face.style << "\n";

        for (const auto& picture : Plonkwerk::Pictures::pictureSet())
        {
            const auto bytes = Plonkwerk::Pictures::makePicture (picture);
            const auto file = folder.getChildFile (picture.fileName);

            if (bytes.isEmpty() || ! file.replaceWithData (bytes.getData(), bytes.getSize()))
            {
                std::cerr << "could not write " << file.getFullPathName() << "\n";
                status = 1;
                continue;
            }

            std::cout << picture.fileName << ": " << picture.width << " x " << picture.height << ", " << bytes.getSize() << " bytes\n";
        }
    }
    juce::DeletedAtShutdown::deleteAll();
    return status;
}
